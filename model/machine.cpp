// The modelled PC: its devices tied together, the interrupt vectors and the dispatch to the
// services behind them.
#include "model/machine.h"

#include <type_traits>

#include "dos_layout/dos_layout.h"
#include "model/hex.h"
#include "model/layout.h"

namespace model {

namespace {

// Low byte of each service entry's word; the interrupt number is the high byte. Stored low byte
// first, 21CDh for INT 21h lies in memory as CD 21, the instruction's own byte order.
constexpr uint8_t kIntImmediate = 0xCD;
constexpr uint8_t kIret = 0xCF;

} // namespace

// Members are built in the order the header declares them, so config_ and records_ must stay ahead
// of the devices that keep references into them. dos_ is handed the machine before bios_ and
// mouse_ exist; its constructor must not reach them through it.
Machine::Machine(MachineConfig config)
    : config_(std::move(config)), memory_(records_.stray_writes),
      dos_(config_, memory_, records_, *this), bios_(config_), mouse_(config_, records_) {
    // Memory asks this rule about each write of the program, so ownership follows DOS's state at
    // that moment. The lambda holds `this`, which stays valid because a Machine cannot be copied.
    memory_.set_owner_rule(
        [this](uint32_t address, uint32_t size) { return dos_.owns(address, size); });
    lay_out();
}

void Machine::lay_out() {
    // The 256 entries of two bytes fill F000:FC00 to F000:FDFF, ending just below the mouse
    // driver's paragraph at F000:FE00. The options below replace single vectors and so must come
    // after this loop.
    for (unsigned number = 0; number < 256; ++number) {
        const dos_layout::FarAddress entry = service_entry(uint8_t(number));
        // INT n, which the CPU core takes as the call of service n.
        memory_.write_word(linear(entry.segment, entry.offset),
                           uint16_t(number << 8 | kIntImmediate));
        memory_.set_vector(uint8_t(number), entry);
    }
    if (config_.mouse_vector_null) memory_.set_vector(dos_layout::kMouseInterrupt, {0, 0});
    if (config_.timer_every_instruction) {
        memory_.write_byte(linear(kBiosSegment, kTimerHandler), kIret);
        memory_.set_vector(dos_layout::kTimerInterrupt, {kBiosSegment, kTimerHandler});
    }
    // Comes after the null vector option, so with both set the vector points at the driver.
    if (config_.mouse_entry_at_offset_0) {
        memory_.write_word(linear(kMouseDriverSegment, 0),
                           uint16_t(dos_layout::kMouseInterrupt << 8 | kIntImmediate));
        memory_.set_vector(dos_layout::kMouseInterrupt, {kMouseDriverSegment, 0});
    }
    bios_.write_data_area(memory_);
    dos_.lay_out();
}

const std::string& Machine::output(uint16_t handle) const {
    // Static, so that the reference returned for a handle without output outlives the call.
    static const std::string kNothing;
    const auto found = records_.output.find(handle);
    return found == records_.output.end() ? kNothing : found->second;
}

std::vector<ArenaEntry> Machine::arena() const {
    if (!dos_.has_arena()) return {};
    return walk_arena(memory_, dos_.first_mcb());
}

dos_layout::FarAddress Machine::service_entry(uint8_t number) {
    // Two bytes per entry: number 21h gives FC00h + 42h, F000:FC42.
    return {kBiosSegment, uint16_t(kServiceEntries + 2 * number)};
}

bool Machine::is_service_entry(uint8_t number, dos_layout::FarAddress at) const {
    const dos_layout::FarAddress entry = service_entry(number);
    // Linear addresses are compared because one place has many segment:offset spellings: FFC0:0042
    // and F000:FC42 are both FFC42h.
    const uint32_t address = linear(at.segment, at.offset);
    if (address == linear(entry.segment, entry.offset)) return true;
    return number == dos_layout::kMouseInterrupt && config_.mouse_entry_at_offset_0 &&
           address == linear(kMouseDriverSegment, 0);
}

// The call is recorded even when a test expects it; only the fault depends on that.
void Machine::unknown(uint8_t number, const Registers& regs) {
    records_.unknown_services.push_back({number, regs.ax});
    if (!unknown_services_expected_)
        fault("no such service: INT " + hex(number, 2) + "h AX=" + hex(regs.ax, 4) +
              "h, returning to " + hex_far(regs.cs, regs.ip));
}

void Machine::issue_without_cpu(uint8_t number, Registers& regs) {
    const dos_layout::FarAddress target = memory_.vector(number);
    // Checked on every call, since the program may have changed the vector since the last one.
    if (is_service_entry(number, target)) return serve_at_entry(number, regs);
    // A program's own handler needs a CPU; on a real PC a null vector would run the table.
    fault("INT " + hex(number, 2) + "h through vector " + hex_far(target.segment, target.offset) +
          " at " + hex_far(regs.cs, uint16_t(regs.ip - 2)));
}

void Machine::serve_at_entry(uint8_t number, Registers& regs) {
    const ServiceId service{number, regs.ah()};
    records_.service_calls.push_back(service);
    if (config_.before_service) config_.before_service(*this, regs);
    if (const auto handler = handlers_.find(number); handler != handlers_.end()) {
        handler->second(regs);
        return;
    }
    const ContractTerms* const terms = built_in_service(number, regs);
    // A call without a row is one the model lacks: there are no terms to guess.
    if (terms == nullptr) return unknown(number, regs);
    // The ends of a program stop the machine: nothing returns to be changed.
    const auto& only = config_.contract_changes_only_in;
    if (config_.contract_changes != 0 && !stopped() && (!only || *only == service))
        apply_contract_changes(config_.contract_changes, *terms, regs);
}

namespace {

// The one table of which device answers which interrupt: calls `visit` with a null pointer of
// that device's type, or gives nullptr for an interrupt no device answers.
template <class Visit> const ContractTerms* on_device(uint8_t number, Visit visit) {
    switch (number) {
    case dos_layout::kVideoInterrupt:
    case dos_layout::kEquipmentInterrupt:
    case dos_layout::kMemorySizeInterrupt:
        return visit(static_cast<Bios*>(nullptr));
    case dos_layout::kTerminateInterrupt:
    case dos_layout::kDosInterrupt:
        return visit(static_cast<Dos*>(nullptr));
    case dos_layout::kMouseInterrupt:
        return visit(static_cast<Mouse*>(nullptr));
    default:
        return nullptr;
    }
}

} // namespace

const ContractTerms* Machine::contract_terms(ServiceId service) {
    return on_device(service.number, [service](auto* device) {
        return terms_of<std::remove_pointer_t<decltype(device)>>(service);
    });
}

template <class Device> Device& Machine::device() {
    if constexpr (std::is_same_v<Device, Dos>)
        return dos_;
    else if constexpr (std::is_same_v<Device, Bios>)
        return bios_;
    else
        return mouse_;
}

const ContractTerms* Machine::built_in_service(uint8_t number, Registers& regs) {
    return on_device(number, [this, number, &regs](auto* device) {
        using Device = std::remove_pointer_t<decltype(device)>;
        return serve(this->device<Device>(), config_.dos_major, number, regs);
    });
}

} // namespace model
