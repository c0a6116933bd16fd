// The modelled PC: its devices tied together, the interrupt vectors and the dispatch to the
// services behind them.
#include "model/machine.h"

#include "model/contract.h"
#include "model/hex.h"
#include "model/layout.h"

namespace model {

namespace {

constexpr uint8_t kIntImmediate = 0xCD;
constexpr uint8_t kIret = 0xCF;

} // namespace

Machine::Machine(MachineConfig config)
    : config_(std::move(config)), memory_(records_.stray_writes), dos_(config_, memory_, records_),
      bios_(config_), mouse_(config_, records_) {
    memory_.set_owner_rule(
        [this](uint32_t address, uint32_t size) { return dos_.owns(address, size); });
    lay_out();
}

void Machine::lay_out() {
    for (unsigned number = 0; number < 256; ++number) {
        const FarPointer entry = service_entry(uint8_t(number));
        // INT n, which the CPU core takes as the call of service n.
        write_word(linear(entry.segment, entry.offset), uint16_t(number << 8 | kIntImmediate));
        set_vector(uint8_t(number), entry);
    }
    if (config_.mouse_vector_null) set_vector(kMouseVector, {0, 0});
    if (config_.timer_every_instruction) {
        write_byte(linear(kBiosSegment, kTimerHandler), kIret);
        set_vector(kTimerVector, {kBiosSegment, kTimerHandler});
    }
    if (config_.mouse_entry_at_offset_0) {
        write_word(linear(kMouseDriverSegment, 0), uint16_t(kMouseVector << 8 | kIntImmediate));
        set_vector(kMouseVector, {kMouseDriverSegment, 0});
    }
    bios_.write_data_area(memory_);
    dos_.lay_out();
}

const std::string& Machine::output(uint16_t handle) const {
    static const std::string kNothing;
    const auto found = records_.output.find(handle);
    return found == records_.output.end() ? kNothing : found->second;
}

std::vector<ArenaEntry> Machine::arena() const {
    if (!has_arena()) return {};
    return walk_arena(memory_, first_mcb());
}

FarPointer Machine::vector(uint8_t number) const {
    return {read_word(number * 4u + 2), read_word(number * 4u)};
}

void Machine::set_vector(uint8_t number, FarPointer target) {
    write_word(number * 4u, target.offset);
    write_word(number * 4u + 2, target.segment);
}

FarPointer Machine::service_entry(uint8_t number) {
    return {kBiosSegment, uint16_t(kServiceEntries + 2 * number)};
}

bool Machine::is_service_entry(uint8_t number, FarPointer at) const {
    const FarPointer entry = service_entry(number);
    const uint32_t address = linear(at.segment, at.offset);
    if (address == linear(entry.segment, entry.offset)) return true;
    return number == kMouseVector && config_.mouse_entry_at_offset_0 &&
           address == linear(kMouseDriverSegment, 0);
}

void Machine::unknown(uint8_t number, const Registers& regs) {
    records_.unknown_services.push_back({number, regs.ax});
    if (!unknown_services_expected_)
        fault("no such service: INT " + hex(number, 2) + "h AX=" + hex(regs.ax, 4) +
              "h, returning to " + hex_far(regs.cs, regs.ip));
}

void Machine::interrupt(uint8_t number, Registers& regs) {
    const FarPointer target = vector(number);
    if (is_service_entry(number, target)) return serve(number, regs);
    // A program's own handler needs a CPU; on a real PC a null vector would run the table.
    fault("INT " + hex(number, 2) + "h through vector " + hex_far(target.segment, target.offset) +
          " at " + hex_far(regs.cs, uint16_t(regs.ip - 2)));
}

void Machine::serve(uint8_t number, Registers& regs) {
    if (config_.before_service) config_.before_service(*this, regs);
    if (const auto handler = handlers_.find(number); handler != handlers_.end()) {
        handler->second(regs);
        return;
    }
    const ServiceId service{number, uint8_t(regs.ax >> 8)};
    provide(number, regs);
    // EXEC already leaves nothing as it was; the ends of a program stop the machine.
    const bool exec = number == 0x21 && service.function == 0x4B;
    const auto& only = config_.contract_changes_only_in;
    if (config_.contract_changes != 0 && !exec && !stopped() && (!only || *only == service))
        apply_contract_changes(config_.contract_changes, service, regs);
}

void Machine::provide(uint8_t number, Registers& regs) {
    bool answered = false;
    switch (number) {
    case 0x10:
    case 0x11:
    case 0x12:
        answered = bios_.serve(number, regs);
        break;
    case 0x20:
        dos_.terminate_through_int20(regs);
        answered = true;
        break;
    case 0x21:
        answered = dos_.serve(*this, regs);
        break;
    case kMouseVector:
        answered = mouse_.serve(regs);
        break;
    }
    if (!answered) unknown(number, regs);
}

} // namespace model
