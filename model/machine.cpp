// The modelled PC: its memory and write check, the arena and processes it starts with, the
// interrupt vectors and the dispatch to the services behind them.
#include "model/machine.h"

#include <algorithm>

#include "model/arena.h"
#include "model/contract.h"
#include "model/environment.h"
#include "model/hex.h"
#include "model/layout.h"

namespace model {

namespace {

// A program gone wild can write everywhere; the first ones tell the story.
constexpr size_t kMaxStrayWrites = 1024;
constexpr uint16_t kConventionalKbLimit = 640;
// What DOS hands out is not cleared: every byte of the arena that neither DOS nor the
// interpreter wrote holds this, so a program that counts on zeros shows.
constexpr uint8_t kUnclearedByte = 0xCC;
// The most of an environment block that a 16-bit byte count can reach in whole paragraphs.
constexpr uint32_t kLargestEnvironment = 0xFFF0;
constexpr uint8_t kIntImmediate = 0xCD;

// The process header DOS builds; `memory_top` is the first segment past the process's block.
void write_psp(Machine& machine, uint16_t psp, uint16_t memory_top, uint16_t parent,
               uint16_t environment) {
    const uint32_t at = linear(psp, 0);
    machine.write_bytes(at, "\xCD\x20");
    machine.write_word(at + kPspMemoryTop, memory_top);
    machine.write_word(at + kPspParent, parent);
    machine.write_bytes(at + kPspHandles,
                        std::string("\x01\x01\x01\x00\x02", 5) + std::string(15, '\xFF'));
    machine.write_word(at + kPspEnvironment, environment);
    machine.write_bytes(at + kPspDosCall, "\xCD\x21\xCB");
    machine.write_bytes(at + kPspTail, "\r");
}

} // namespace

Machine::Machine(MachineConfig config)
    : config_(std::move(config)), memory_(kMemorySize, 0), current_drive_(config_.current_drive) {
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

    const bool mono = (equipment() & 0x30) == 0x30;
    write_word(linear(kBiosDataSegment, 0x10), equipment());
    write_word(linear(kBiosDataSegment, 0x13), config_.memory_kb);
    write_byte(linear(kBiosDataSegment, 0x49), mono ? 7 : 3);
    write_word(linear(kBiosDataSegment, 0x63), mono ? 0x3B4 : 0x3D4);

    std::fill(memory_.begin() + linear(kDefaultFirstMcb, 0),
              memory_.begin() + linear(memory_top(), 0), kUnclearedByte);
    // The command interpreter that started the program, and its environment right after it.
    parent_psp_ = uint16_t(kDefaultFirstMcb + 1);
    const uint16_t interpreter_top = uint16_t(parent_psp_ + kInterpreterParagraphs);
    if (has_arena()) {
        interpreter_end_ = lay_out_arena(interpreter_top);
    } else {
        interpreter_end_ = interpreter_top;
        set_parent(parent_psp_, 0);
    }
}

// The interpreter's block ends at `interpreter_top`; returns where the free memory's header is.
uint16_t Machine::lay_out_arena(uint16_t interpreter_top) {
    set_first_mcb(kDefaultFirstMcb);
    const uint16_t environment = uint16_t(interpreter_top + 1);
    const std::string variables = environment_bytes(config_.environment, {}, 0);
    const uint16_t environment_paragraphs =
        uint16_t((std::max<size_t>(variables.size(), config_.parent_environment_bytes) + 15) / 16);
    const uint16_t free_mcb = uint16_t(environment + environment_paragraphs);
    const std::string name = config_.dos_major >= 4 ? "COMMAND" : ""; // names came with DOS 4
    write_chain(*this, first_mcb_,
                {{kMiddleBlock, parent_psp_, kInterpreterParagraphs, name},
                 {kMiddleBlock, parent_psp_, environment_paragraphs, {}},
                 {kLastBlock, kFreeOwner, uint16_t(memory_top() - free_mcb - 1), {}}});
    set_parent(parent_psp_, environment);
    write_bytes(linear(environment, 0), variables);
    return free_mcb;
}

void Machine::set_parent(uint16_t psp, uint16_t environment) {
    parent_psp_ = psp;
    parent_environment_ = environment;
    parent_environment_paragraphs_ =
        environment == 0 ? 0 : read_block(*this, uint16_t(environment - 1)).paragraphs;
    // DOS 1 keeps no block headers: its interpreter's block is the fixed one lay_out gives it.
    const uint16_t paragraphs =
        has_arena() ? read_block(*this, uint16_t(psp - 1)).paragraphs : kInterpreterParagraphs;
    write_psp(*this, psp, uint16_t(psp + paragraphs), psp, environment);
}

uint16_t Machine::memory_top() const {
    return uint16_t(std::min(config_.memory_kb, kConventionalKbLimit) * 64u);
}

void Machine::set_first_mcb(uint16_t segment) {
    first_mcb_ = segment;
    write_word(linear(kDosDataSegment, kListOfListsOffset - 2), segment);
}

void Machine::set_program(uint16_t psp, uint16_t environment) {
    program_psp_ = psp;
    write_psp(*this, psp, uint16_t(psp + program_paragraphs()), parent_psp_, environment);
}

uint16_t Machine::program_paragraphs() const {
    if (!has_arena()) return uint16_t(memory_top() - program_psp_);
    return read_block(*this, uint16_t(program_psp_ - 1)).paragraphs;
}

const std::string& Machine::output(uint16_t handle) const {
    static const std::string kNothing;
    const auto found = records_.output.find(handle);
    return found == records_.output.end() ? kNothing : found->second;
}

uint16_t Machine::read_word(uint32_t address) const {
    return uint16_t(read_byte(address) | read_byte(address + 1) << 8);
}

void Machine::write_word(uint32_t address, uint16_t value) {
    write_byte(address, uint8_t(value));
    write_byte(address + 1, uint8_t(value >> 8));
}

void Machine::write_bytes(uint32_t address, std::string_view bytes) {
    for (char c : bytes)
        write_byte(address++, static_cast<uint8_t>(c));
}

std::string Machine::read_bytes(uint32_t address, uint32_t count) const {
    std::string bytes;
    for (uint32_t i = 0; i < count; ++i)
        bytes += static_cast<char>(read_byte(address + i));
    return bytes;
}

bool Machine::program_may_write(uint32_t address, uint32_t size) const {
    const auto inside = [&](uint32_t begin, uint32_t end) {
        return address >= begin && address + size <= end;
    };
    if (program_psp_ != 0) {
        const uint32_t begin = linear(program_psp_, 0);
        if (inside(begin, begin + program_paragraphs() * 16u)) return true;
    }
    if (config_.writes_parent_environment && parent_environment_ != 0) {
        const uint32_t environment = linear(parent_environment_, 0);
        const uint32_t bytes = std::min(parent_environment_paragraphs_ * 16u, kLargestEnvironment);
        if (inside(environment, environment + bytes)) return true;
        const uint32_t owner = linear(uint16_t(parent_environment_ - 1), 1);
        if (inside(owner, owner + 2)) return true;
    }
    return std::any_of(allowed_.begin(), allowed_.end(), [&](const MemoryRange& range) {
        return inside(range.address, range.address + range.size);
    });
}

void Machine::note_program_write(uint32_t address, uint32_t size) {
    if (program_may_write(address, size)) return;
    std::vector<MemoryRange>& strays = records_.stray_writes;
    if (!strays.empty() && strays.back().address + strays.back().size == address)
        strays.back().size += size;
    else if (strays.size() < kMaxStrayWrites)
        strays.push_back({address, size});
}

FarPointer Machine::vector(uint8_t number) const {
    return {read_word(number * 4u + 2), read_word(number * 4u)};
}

void Machine::set_vector(uint8_t number, FarPointer target) {
    write_word(number * 4u, target.offset);
    write_word(number * 4u + 2, target.segment);
}

void Machine::fault(std::string message) {
    if (records_.fault.empty()) records_.fault = std::move(message);
}

FarPointer Machine::service_entry(uint8_t number) {
    return {kBiosSegment, uint16_t(kServiceEntries + 2 * number)};
}

void Machine::unknown(uint8_t number, const Registers& regs) {
    records_.unknown_services.push_back({number, regs.ax});
    if (!unknown_services_expected_)
        fault("no such service: INT " + hex(number, 2) + "h AX=" + hex(regs.ax, 4) +
              "h, returning to " + hex_far(regs.cs, regs.ip));
}

void Machine::interrupt(uint8_t number, Registers& regs) {
    const FarPointer target = vector(number);
    if (target == service_entry(number)) return serve(number, regs);
    // A program's own handler needs a CPU; on a real PC a null vector would run the table.
    fault("INT " + hex(number, 2) + "h through vector " + hex_far(target.segment, target.offset) +
          " at " + hex_far(regs.cs, uint16_t(regs.ip - 2)));
}

void Machine::serve(uint8_t number, Registers& regs) {
    if (const auto handler = handlers_.find(number); handler != handlers_.end()) {
        handler->second(regs);
        return;
    }
    const ServiceId service{number, uint8_t(regs.ax >> 8)};
    provide(number, regs);
    // EXEC already leaves nothing as it was, and the ends of a program return nowhere.
    const bool returns =
        number != 0x20 &&
        !(number == 0x21 && (service.function == 0x4B || service.function == 0x4C));
    const auto& only = config_.contract_changes_only_in;
    if (config_.contract_changes != 0 && returns && !stopped() && (!only || *only == service))
        apply_contract_changes(config_.contract_changes, service, regs);
}

void Machine::provide(uint8_t number, Registers& regs) {
    switch (number) {
    case 0x10:
        video_service(regs);
        break;
    case 0x11:
        regs.ax = equipment();
        break;
    case 0x12:
        regs.ax = memory_size_kb();
        break;
    case 0x20:
        terminate_through_int20(regs);
        break;
    case 0x21:
        dos_service(regs);
        break;
    case kMouseVector:
        mouse_service(regs);
        break;
    default:
        unknown(number, regs);
    }
}

} // namespace model
