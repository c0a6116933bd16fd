// DOS: the int 21h dispatcher and one handler per function, each calling a typed service.
#include <algorithm>
#include <iterator>

#include "model/dos.h"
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
// Function 44h is there from DOS 2, its form 0Eh (get logical drive map) from DOS 3.2; an older
// DOS refuses the form as an invalid function.
constexpr uint8_t kGetLogicalDriveMap = 0x0E;
constexpr uint8_t kDriveMapMajor = 3, kDriveMapMinor = 20;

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
    machine.dos().display_string(text);
    return true;
}

// 0Eh: select the disk DL; AL = the number of drive letters.
bool handle_0e(Machine& machine, Registers& regs) {
    set_low(regs.ax, machine.dos().select_disk(low(regs.dx)));
    return true;
}

// 19h: AL = the current disk.
bool handle_19(Machine& machine, Registers& regs) {
    set_low(regs.ax, machine.dos().current_drive());
    return true;
}

// 25h: set vector AL to DS:DX.
bool handle_25(Machine& machine, Registers& regs) {
    machine.set_vector(low(regs.ax), {regs.ds, regs.dx});
    return true;
}

// 29h: parse a file name into a file control block (model/fcb).
bool handle_29(Machine& machine, Registers& regs) {
    return parse_file_name_service(machine.memory(), machine.dos(), regs);
}

// 30h: the DOS version in AX; BX and CX cleared.
bool handle_30(Machine& machine, Registers& regs) {
    regs.ax = machine.dos().version();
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
        machine.dos().write(regs.bx, reinterpret_cast<const uint8_t*>(bytes.data()), regs.cx);
    if (!written) {
        fail(regs, kErrorAccessDenied);
        return true;
    }
    regs.ax = *written;
    succeed(regs);
    return true;
}

// 44h, AL = 0Eh: AL = the letter (1 = A:) that the device of drive BL (0 = current, 1 = A:)
// goes by now, 0 when it has one letter only. The model has no other form of 44h.
bool handle_44(Machine& machine, Registers& regs) {
    if (low(regs.ax) != kGetLogicalDriveMap) return false;
    const Dos& dos = machine.dos();
    const uint16_t version = dos.version();
    if (low(version) < kDriveMapMajor ||
        (low(version) == kDriveMapMajor && high(version) < kDriveMapMinor)) {
        fail(regs, kErrorInvalidFunction);
        return true;
    }
    const auto letter = dos.logical_drive_map(low(regs.bx));
    if (!letter) {
        fail(regs, kErrorInvalidDrive);
        return true;
    }
    set_low(regs.ax, *letter);
    succeed(regs);
    return true;
}

// 47h: the current directory of drive DL (0 = current) into the 64 bytes at DS:SI.
bool handle_47(Machine& machine, Registers& regs) {
    const auto directory = machine.dos().current_directory(low(regs.dx));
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
    const ResizeAnswer answer = machine.dos().resize_block(regs.es, regs.bx);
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
    machine.dos().terminate(low(regs.ax));
    return true;
}

// 51h and 62h: BX = the running program's process header.
bool handle_51_62(Machine& machine, Registers& regs) {
    regs.bx = machine.dos().program_psp();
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
    {0x09, handle_09}, {0x0E, handle_0e},    {0x19, handle_19}, {0x25, handle_25},
    {0x29, handle_29}, {0x30, handle_30},    {0x35, handle_35}, {0x40, handle_40},
    {0x44, handle_44}, {0x47, handle_47},    {0x4A, handle_4a}, {0x4B, handle_4b},
    {0x4C, handle_4c}, {0x51, handle_51_62}, {0x52, handle_52}, {0x62, handle_51_62},
};

} // namespace

bool Dos::has(uint8_t function) const {
    if (config_.dos_major < 2) return function <= kLastDos1Function;
    return function != kGetProcessHeader || config_.dos_major >= 3;
}

bool Dos::serve(Machine& machine, Registers& regs) {
    const uint8_t function = high(regs.ax);
    if (!has(function)) {
        // DOS answers every function it lacks with AL = 0; that is how version 1 shows.
        set_low(regs.ax, 0);
        return true;
    }
    const auto entry =
        std::find_if(std::begin(kDosFunctions), std::end(kDosFunctions),
                     [function](const DosFunction& f) { return f.number == function; });
    return entry != std::end(kDosFunctions) && entry->handler(machine, regs);
}

} // namespace model
