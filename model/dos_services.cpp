// DOS: the int 21h register decoder and the typed services it calls.
#include <algorithm>

#include "model/arena.h"
#include "model/dos_errors.h"
#include "model/exec.h"
#include "model/fcb.h"
#include "model/hex.h"
#include "model/layout.h"
#include "model/machine.h"

namespace model {

namespace {

constexpr uint8_t kLastDos1Function = 0x2E;
constexpr uint8_t kGetProcessHeader = 0x62; // DOS 3 and later; 51h does the same from DOS 2
constexpr uint16_t kDirectoryBufferBytes = 64;

uint8_t high(uint16_t word) {
    return uint8_t(word >> 8);
}
uint8_t low(uint16_t word) {
    return uint8_t(word);
}
void set_low(uint16_t& word, uint8_t value) {
    word = uint16_t((word & 0xFF00) | value);
}

void succeed(Registers& regs) {
    regs.flags &= uint16_t(~kCarryFlag);
}
void fail(Registers& regs, uint16_t error) {
    regs.flags |= kCarryFlag;
    regs.ax = error;
}

} // namespace

uint16_t Machine::version() const {
    return uint16_t(config_.dos_minor << 8 | config_.dos_major);
}

std::optional<uint16_t> Machine::write(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    const auto& failing = config_.failing_handles;
    if (std::find(failing.begin(), failing.end(), handle) != failing.end()) return std::nullopt;
    records_.output[handle].append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

void Machine::display_string(std::string_view text) {
    records_.output[1].append(text);
}

void Machine::terminate(uint8_t status) {
    records_.terminated = true;
    records_.exit_status = status;
}

// INT 20h ends the process whose header CS points at; with any other CS a real DOS ends the
// wrong process or crashes.
void Machine::terminate_through_int20(const Registers& regs) {
    if (regs.cs != program_psp_)
        return fault("INT 20h at " + hex_far(regs.cs, uint16_t(regs.ip - 2)) +
                     " with CS not the process header " + hex(program_psp_, 4));
    terminate(0);
    records_.ended_through_int20 = true;
}

bool Machine::drive_valid(uint8_t drive) const {
    const auto& valid = config_.valid_drives;
    return drive < config_.drive_letters &&
           std::find(valid.begin(), valid.end(), drive) != valid.end();
}

uint8_t Machine::select_disk(uint8_t drive) {
    records_.selected_disks.push_back(drive);
    if (drive_valid(drive)) current_drive_ = drive;
    return config_.drive_letters;
}

std::optional<std::string> Machine::current_directory(uint8_t drive) const {
    const uint8_t index = drive == 0 ? current_drive_ : uint8_t(drive - 1);
    if (!drive_valid(index)) return std::nullopt;
    const auto found = config_.directories.find(index);
    return found == config_.directories.end() ? std::string() : found->second;
}

ResizeAnswer Machine::resize_block(uint16_t segment, uint16_t paragraphs) {
    const ResizeAnswer answer = resize_arena_block(*this, segment, paragraphs);
    records_.resize_requests.push_back({segment, paragraphs, answer.error == 0});
    if (segment == parent_environment_)
        parent_environment_paragraphs_ = read_block(*this, uint16_t(segment - 1)).paragraphs;
    return answer;
}

bool Machine::dos_has(uint8_t function) const {
    if (config_.dos_major < 2) return function <= kLastDos1Function;
    return function != kGetProcessHeader || config_.dos_major >= 3;
}

void Machine::dos_service(Registers& regs) {
    const uint8_t function = high(regs.ax);
    if (!dos_has(function)) {
        // DOS answers every function it lacks with AL = 0; that is how version 1 shows.
        set_low(regs.ax, 0);
        return;
    }
    switch (function) {
    case 0x09: {
        std::string text;
        for (uint16_t offset = regs.dx; read_byte(linear(regs.ds, offset)) != '$'; ++offset) {
            text += static_cast<char>(read_byte(linear(regs.ds, offset)));
            if (offset == 0xFFFF) break;
        }
        display_string(text);
        break;
    }
    case 0x0E:
        set_low(regs.ax, select_disk(low(regs.dx)));
        break;
    case 0x19:
        set_low(regs.ax, current_drive());
        break;
    case 0x25:
        set_vector(low(regs.ax), {regs.ds, regs.dx});
        break;
    case 0x29:
        if (!parse_file_name_service(*this, regs)) unknown(0x21, regs);
        break;
    case 0x30:
        regs.ax = version();
        regs.bx = 0;
        regs.cx = 0;
        break;
    case 0x35: {
        const FarPointer target = vector(low(regs.ax));
        regs.es = target.segment;
        regs.bx = target.offset;
        break;
    }
    case 0x40: {
        const std::string bytes = read_bytes(linear(regs.ds, regs.dx), regs.cx);
        const auto written =
            write(regs.bx, reinterpret_cast<const uint8_t*>(bytes.data()), regs.cx);
        if (!written) return fail(regs, kErrorAccessDenied);
        regs.ax = *written;
        succeed(regs);
        break;
    }
    case 0x47: {
        const auto directory = current_directory(low(regs.dx));
        if (!directory) return fail(regs, kErrorInvalidDrive);
        const std::string text = directory->substr(0, kDirectoryBufferBytes - 1) + '\0';
        const uint32_t buffer = linear(regs.ds, regs.si);
        // The caller hands DOS 64 bytes, whatever the path turns out to be.
        note_program_write(buffer, kDirectoryBufferBytes);
        write_bytes(buffer, text);
        succeed(regs);
        break;
    }
    case 0x4A: {
        const ResizeAnswer answer = resize_block(regs.es, regs.bx);
        if (answer.error != 0) {
            fail(regs, answer.error);
            // Only a refusal for want of memory tells the largest size; a bad block leaves BX.
            if (answer.error == kErrorNoMemory) regs.bx = answer.largest;
            return;
        }
        succeed(regs);
        break;
    }
    case 0x4B:
        if (!load_and_execute_service(*this, regs)) unknown(0x21, regs);
        break;
    case 0x4C:
        records_.exit_registers = regs;
        terminate(low(regs.ax));
        break;
    case 0x51:
    case 0x62:
        regs.bx = program_psp_;
        break;
    case 0x52:
        regs.es = kDosDataSegment;
        regs.bx = kListOfListsOffset;
        break;
    default:
        unknown(0x21, regs);
    }
}

} // namespace model
