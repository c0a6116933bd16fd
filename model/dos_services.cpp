// DOS: the int 21h dispatcher, one handler per function, and the typed services they call.
#include <algorithm>
#include <iterator>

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

// One handler per DOS function (AH), each taking the register record; false when the model
// lacks that form of the function.

// 09h: display the '$'-ended string at DS:DX.
bool handle_09(Machine& machine, Registers& regs) {
    std::string text;
    for (uint16_t offset = regs.dx; machine.read_byte(linear(regs.ds, offset)) != '$'; ++offset) {
        text += static_cast<char>(machine.read_byte(linear(regs.ds, offset)));
        if (offset == 0xFFFF) break;
    }
    machine.display_string(text);
    return true;
}

// 0Eh: select the disk DL; AL = the number of drive letters.
bool handle_0e(Machine& machine, Registers& regs) {
    set_low(regs.ax, machine.select_disk(low(regs.dx)));
    return true;
}

// 19h: AL = the current disk.
bool handle_19(Machine& machine, Registers& regs) {
    set_low(regs.ax, machine.current_drive());
    return true;
}

// 25h: set vector AL to DS:DX.
bool handle_25(Machine& machine, Registers& regs) {
    machine.set_vector(low(regs.ax), {regs.ds, regs.dx});
    return true;
}

// 29h: parse a file name into a file control block (model/fcb).
bool handle_29(Machine& machine, Registers& regs) {
    return parse_file_name_service(machine, regs);
}

// 30h: the DOS version in AX; BX and CX cleared.
bool handle_30(Machine& machine, Registers& regs) {
    regs.ax = machine.version();
    regs.bx = 0;
    regs.cx = 0;
    return true;
}

// 35h: ES:BX = vector AL.
bool handle_35(Machine& machine, Registers& regs) {
    const FarPointer target = machine.vector(low(regs.ax));
    regs.es = target.segment;
    regs.bx = target.offset;
    return true;
}

// 40h: write CX bytes from DS:DX to handle BX.
bool handle_40(Machine& machine, Registers& regs) {
    const std::string bytes = machine.read_bytes(linear(regs.ds, regs.dx), regs.cx);
    const auto written =
        machine.write(regs.bx, reinterpret_cast<const uint8_t*>(bytes.data()), regs.cx);
    if (!written) {
        fail(regs, kErrorAccessDenied);
        return true;
    }
    regs.ax = *written;
    succeed(regs);
    return true;
}

// 47h: the current directory of drive DL (0 = current) into the 64 bytes at DS:SI.
bool handle_47(Machine& machine, Registers& regs) {
    const auto directory = machine.current_directory(low(regs.dx));
    if (!directory) {
        fail(regs, kErrorInvalidDrive);
        return true;
    }
    const std::string text = directory->substr(0, kDirectoryBufferBytes - 1) + '\0';
    const uint32_t buffer = linear(regs.ds, regs.si);
    // The caller hands DOS 64 bytes, whatever the path turns out to be.
    machine.note_program_write(buffer, kDirectoryBufferBytes);
    machine.write_bytes(buffer, text);
    succeed(regs);
    return true;
}

// 4Ah: resize the block at ES to BX paragraphs.
bool handle_4a(Machine& machine, Registers& regs) {
    const ResizeAnswer answer = machine.resize_block(regs.es, regs.bx);
    if (answer.error != 0) {
        fail(regs, answer.error);
        // Only a refusal for want of memory tells the largest size; a bad block leaves BX.
        if (answer.error == kErrorNoMemory) regs.bx = answer.largest;
        return true;
    }
    succeed(regs);
    return true;
}

// 4Bh: load and execute (model/exec).
bool handle_4b(Machine& machine, Registers& regs) {
    return load_and_execute_service(machine, regs);
}

// 4Ch: end the program with status AL.
bool handle_4c(Machine& machine, Registers& regs) {
    machine.records().exit_registers = regs;
    machine.terminate(low(regs.ax));
    return true;
}

// 51h and 62h: BX = the running program's process header.
bool handle_51_62(Machine& machine, Registers& regs) {
    regs.bx = machine.program_psp();
    return true;
}

// 52h: ES:BX = the list of lists.
bool handle_52(Machine&, Registers& regs) {
    regs.es = kDosDataSegment;
    regs.bx = kListOfListsOffset;
    return true;
}

struct DosFunction {
    uint8_t number;
    bool (*handler)(Machine&, Registers&);
};

constexpr DosFunction kDosFunctions[] = {
    {0x09, handle_09},    {0x0E, handle_0e}, {0x19, handle_19},    {0x25, handle_25},
    {0x29, handle_29},    {0x30, handle_30}, {0x35, handle_35},    {0x40, handle_40},
    {0x47, handle_47},    {0x4A, handle_4a}, {0x4B, handle_4b},    {0x4C, handle_4c},
    {0x51, handle_51_62}, {0x52, handle_52}, {0x62, handle_51_62},
};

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
    const auto entry =
        std::find_if(std::begin(kDosFunctions), std::end(kDosFunctions),
                     [function](const DosFunction& f) { return f.number == function; });
    if (entry == std::end(kDosFunctions) || !entry->handler(*this, regs)) unknown(0x21, regs);
}

} // namespace model
