// DOS's state and typed services: the interpreter's blocks and process headers it starts with,
// output, ending a program, drives and directories, resizing a block.
#include "model/dos.h"

#include <algorithm>

#include "dos_layout/dos_layout.h"
#include "model/arena.h"
#include "model/environment.h"
#include "model/hex.h"
#include "model/layout.h"

namespace model {

using dos_layout::ProgramSegmentPrefix;

namespace {

constexpr uint16_t kConventionalKbLimit = 640;
// What DOS hands out is not cleared: every byte of the arena that neither DOS nor the
// interpreter wrote holds this, so a program that counts on zeros shows.
constexpr uint8_t kUnclearedByte = 0xCC;
// The most of an environment block that a 16-bit byte count can reach in whole paragraphs.
constexpr uint32_t kLargestEnvironment = 0xFFF0;

// The process header DOS builds; `memory_top` is the first segment past the process's block.
void write_psp(Memory& memory, uint16_t psp, uint16_t memory_top, uint16_t parent,
               uint16_t environment) {
    memory.write_field(psp, ProgramSegmentPrefix::kTerminateCall, "\xCD\x20");
    memory.write_field(psp, ProgramSegmentPrefix::kBlockEndSegment, memory_top);
    memory.write_field(psp, ProgramSegmentPrefix::kParentSegment, parent);
    memory.write_field(psp, ProgramSegmentPrefix::kHandles,
                       std::string("\x01\x01\x01\x00\x02", 5) + std::string(15, '\xFF'));
    memory.write_field(psp, ProgramSegmentPrefix::kEnvironmentSegment, environment);
    memory.write_field(psp, ProgramSegmentPrefix::kDosCall, "\xCD\x21\xCB");
    memory.write_field(psp, ProgramSegmentPrefix::kTailText, "\r");
}

} // namespace

Dos::Dos(const MachineConfig& config, Memory& memory, Records& records, Machine& machine)
    : config_(config), memory_(memory), records_(records), machine_(machine),
      current_drive_(config.current_drive) {}

void Dos::lay_out() {
    memory_.fill(linear(kDefaultFirstMcb, 0), linear(memory_top(), 0), kUnclearedByte);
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
uint16_t Dos::lay_out_arena(uint16_t interpreter_top) {
    set_first_mcb(kDefaultFirstMcb);
    const uint16_t environment = uint16_t(interpreter_top + 1);
    const uint16_t free_mcb = uint16_t(environment + environment_paragraphs());
    const std::string name = config_.dos_major >= 4 ? "COMMAND" : ""; // names came with DOS 4
    write_chain(memory_, first_mcb_,
                {{kMiddleBlock, parent_psp_, kInterpreterParagraphs, name},
                 {kMiddleBlock, parent_psp_, environment_paragraphs(), {}},
                 {kLastBlock, kFreeOwner, uint16_t(memory_top() - free_mcb - 1), {}}});
    set_parent(parent_psp_, environment);
    memory_.write_bytes(linear(environment, 0), environment_bytes(config_.environment, {}, 0));
    return free_mcb;
}

uint16_t Dos::environment_paragraphs() const {
    const size_t bytes = environment_bytes(config_.environment, {}, 0).size();
    return uint16_t((std::max<size_t>(bytes, config_.parent_environment_bytes) + 15) / 16);
}

void Dos::set_parent(uint16_t psp, uint16_t environment) {
    parent_psp_ = psp;
    parent_environment_ = environment;
    parent_environment_paragraphs_ =
        environment == 0 ? 0 : read_block(memory_, uint16_t(environment - 1)).paragraphs;
    // DOS 1 keeps no block headers: its interpreter's block is the fixed one lay_out gives it.
    const uint16_t paragraphs =
        has_arena() ? read_block(memory_, uint16_t(psp - 1)).paragraphs : kInterpreterParagraphs;
    write_psp(memory_, psp, uint16_t(psp + paragraphs), psp, environment);
}

uint16_t Dos::memory_top() const {
    return uint16_t(std::min(config_.memory_kb, kConventionalKbLimit) * 64u);
}

void Dos::set_first_mcb(uint16_t segment) {
    first_mcb_ = segment;
    memory_.write_word(linear(kDosDataSegment, kListOfListsOffset - 2), segment);
}

void Dos::set_program(uint16_t psp, uint16_t environment) {
    program_psp_ = psp;
    write_psp(memory_, psp, uint16_t(psp + program_paragraphs()), parent_psp_, environment);
}

uint16_t Dos::program_paragraphs() const {
    if (!has_arena()) return uint16_t(memory_top() - program_psp_);
    return read_block(memory_, uint16_t(program_psp_ - 1)).paragraphs;
}

bool Dos::owns(uint32_t address, uint32_t size) const {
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
    return false;
}

uint16_t Dos::version() const {
    return uint16_t(config_.dos_minor << 8 | config_.dos_major);
}

std::optional<uint16_t> Dos::write(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    const auto& failing = config_.failing_handles;
    if (std::find(failing.begin(), failing.end(), handle) != failing.end()) return std::nullopt;
    records_.output[handle].append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

void Dos::display_string(std::string_view text) {
    records_.output[1].append(text);
}

void Dos::terminate(uint8_t status) {
    records_.terminated = true;
    records_.exit_status = status;
}

// INT 20h ends the process whose header CS points at; with any other CS a real DOS ends the
// wrong process or crashes.
void Dos::terminate_through_int20(const Registers& regs) {
    if (regs.cs != program_psp_)
        return records_.note_fault("INT 20h at " + hex_far(regs.cs, uint16_t(regs.ip - 2)) +
                                   " with CS not the process header " + hex(program_psp_, 4));
    terminate(0);
    records_.ended_through_int20 = true;
}

bool Dos::drive_valid(uint8_t drive) const {
    const auto& valid = config_.valid_drives;
    return drive < config_.drive_letters &&
           std::find(valid.begin(), valid.end(), drive) != valid.end();
}

uint8_t Dos::select_disk(uint8_t drive) {
    records_.selected_disks.push_back(drive);
    if (drive_valid(drive)) current_drive_ = drive;
    return config_.drive_letters;
}

std::optional<uint8_t> Dos::logical_drive_map(uint8_t drive) const {
    const uint8_t index = drive == 0 ? current_drive_ : uint8_t(drive - 1);
    const auto found = config_.drive_map.find(index);
    if (found == config_.drive_map.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> Dos::current_directory(uint8_t drive) const {
    const uint8_t index = drive == 0 ? current_drive_ : uint8_t(drive - 1);
    if (!drive_valid(index)) return std::nullopt;
    const auto found = config_.directories.find(index);
    return found == config_.directories.end() ? std::string() : found->second;
}

ResizeAnswer Dos::resize_block(uint16_t segment, uint16_t paragraphs) {
    const ResizeAnswer answer =
        resize_arena_block(memory_, segment, paragraphs, program_psp_, config_.resize_owner);
    records_.resize_requests.push_back({segment, paragraphs, answer.error == 0});
    if (segment == parent_environment_)
        parent_environment_paragraphs_ = read_block(memory_, uint16_t(segment - 1)).paragraphs;
    return answer;
}

uint16_t Dos::load_and_execute(const ExecRequest& request) {
    records_.exec_requests.push_back(request);
    if (config_.exec_error == 0 && config_.exec_child) config_.exec_child(machine_, request);
    return config_.exec_error;
}

} // namespace model
