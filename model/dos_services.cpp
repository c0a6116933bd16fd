// DOS: one row per service of int 20h and 21h, each with a handler calling a typed service.
#include "dos_layout/dos_layout.h"
#include "model/dos.h"
#include "model/exec.h"
#include "model/fcb.h"
#include "model/layout.h"
#include "model/service.h"

namespace model {

namespace {

constexpr uint16_t kDirectoryBufferBytes = 64;
// Function 44h is there from DOS 2, its form 0Eh (get logical drive map) from DOS 3.2; an older
// DOS refuses the form as an invalid function.
constexpr uint8_t kGetLogicalDriveMap = 0x0E;
constexpr uint8_t kDriveMapMajor = 3, kDriveMapMinor = 20;

void succeed(Registers& regs) {
    regs.flags &= uint16_t(~dos_layout::kCarryFlag);
}
void fail(Registers& regs, uint16_t error) {
    regs.flags |= dos_layout::kCarryFlag;
    regs.ax = error;
}

// One handler per service, each taking the register record; false when the model lacks that
// form of the function.

// Int 20h: end the program whose process header CS is.
bool handle_20(Dos& dos, Registers& regs) {
    dos.terminate_through_int20(regs);
    return true;
}

// 09h: display the '$'-ended string at DS:DX.
bool handle_09(Dos& dos, Registers& regs) {
    const Memory& memory = dos.memory();
    std::string text;
    for (uint16_t offset = regs.dx; memory.read_byte(linear(regs.ds, offset)) != '$'; ++offset) {
        text += static_cast<char>(memory.read_byte(linear(regs.ds, offset)));
        if (offset == 0xFFFF) break;
    }
    dos.display_string(text);
    return true;
}

// 0Eh: select the disk DL; AL = the number of drive letters.
bool handle_0e(Dos& dos, Registers& regs) {
    regs.set_al(dos.select_disk(regs.dl()));
    return true;
}

// 19h: AL = the current disk.
bool handle_19(Dos& dos, Registers& regs) {
    regs.set_al(dos.current_drive());
    return true;
}

// 25h: set vector AL to DS:DX.
bool handle_25(Dos& dos, Registers& regs) {
    dos.memory().set_vector(regs.al(), {regs.ds, regs.dx});
    return true;
}

// 29h: parse a file name into a file control block (model/fcb).
bool handle_29(Dos& dos, Registers& regs) {
    return parse_file_name_service(dos.memory(), dos, regs);
}

// 30h: the DOS version in AX; BX and CX cleared.
bool handle_30(Dos& dos, Registers& regs) {
    regs.ax = dos.version();
    regs.bx = 0;
    regs.cx = 0;
    return true;
}

// 35h: ES:BX = vector AL.
bool handle_35(Dos& dos, Registers& regs) {
    const dos_layout::FarAddress target = dos.memory().vector(regs.al());
    regs.es = target.segment;
    regs.bx = target.offset;
    return true;
}

// 40h: write CX bytes from DS:DX to handle BX.
bool handle_40(Dos& dos, Registers& regs) {
    const std::string bytes = dos.memory().read_bytes(linear(regs.ds, regs.dx), regs.cx);
    const auto written =
        dos.write(regs.bx, reinterpret_cast<const uint8_t*>(bytes.data()), regs.cx);
    if (!written) {
        fail(regs, dos_layout::kErrorAccessDenied);
        return true;
    }
    regs.ax = *written;
    succeed(regs);
    return true;
}

// 44h, AL = 0Eh: AL = the letter (1 = A:) that the device of drive BL (0 = current, 1 = A:)
// goes by now, 0 when it has one letter only. The model has no other form of 44h.
bool handle_44(Dos& dos, Registers& regs) {
    if (regs.al() != kGetLogicalDriveMap) return false;
    const uint16_t version = dos.version(); // the major number in the low byte
    const uint8_t major = uint8_t(version), minor = uint8_t(version >> 8);
    if (major < kDriveMapMajor || (major == kDriveMapMajor && minor < kDriveMapMinor)) {
        fail(regs, dos_layout::kErrorInvalidFunction);
        return true;
    }
    const auto letter = dos.logical_drive_map(regs.bl());
    if (!letter) {
        fail(regs, dos_layout::kErrorInvalidDrive);
        return true;
    }
    regs.set_al(*letter);
    succeed(regs);
    return true;
}

// 47h: the current directory of drive DL (0 = current) into the 64 bytes at DS:SI.
bool handle_47(Dos& dos, Registers& regs) {
    const auto directory = dos.current_directory(regs.dl());
    if (!directory) {
        fail(regs, dos_layout::kErrorInvalidDrive);
        return true;
    }
    const std::string text = directory->substr(0, kDirectoryBufferBytes - 1) + '\0';
    const uint32_t buffer = linear(regs.ds, regs.si);
    // The caller hands DOS 64 bytes, whatever the path turns out to be.
    dos.memory().note_program_write(buffer, kDirectoryBufferBytes);
    dos.memory().write_bytes(buffer, text);
    succeed(regs);
    return true;
}

// 4Ah: resize the block at ES to BX paragraphs.
bool handle_4a(Dos& dos, Registers& regs) {
    const ResizeAnswer answer = dos.resize_block(regs.es, regs.bx);
    if (answer.error != 0) {
        fail(regs, answer.error);
        // Only a refusal for want of memory tells the largest size; a bad block leaves BX.
        if (answer.error == dos_layout::kErrorNoMemory) regs.bx = answer.paragraphs;
        return true;
    }
    succeed(regs);
    return true;
}

// 4Bh: load and execute (model/exec).
bool handle_4b(Dos& dos, Registers& regs) {
    return load_and_execute_service(dos, regs);
}

// 4Ch: end the program with status AL.
bool handle_4c(Dos& dos, Registers& regs) {
    dos.records().exit_registers = regs;
    dos.terminate(regs.al());
    return true;
}

// 51h and 62h: BX = the running program's process header.
bool handle_51_62(Dos& dos, Registers& regs) {
    regs.bx = dos.program_psp();
    return true;
}

// 52h: ES:BX = the list of lists.
bool handle_52(Dos&, Registers& regs) {
    regs.es = kDosDataSegment;
    regs.bx = kListOfListsOffset;
    return true;
}

// The rows: interrupt, function, handler, first DOS, and what it answers in and what the worst DOS
// may change besides. The ends of a program return nothing: the machine stops there.
constexpr uint8_t kDos = dos_layout::kDosInterrupt;
constexpr Service<Dos> kDosServices[] = {
    {dos_layout::kTerminateInterrupt, kEveryFunction, handle_20, 1, {kNoAnswer, kServiceChanges}},
    {kDos, 0x09, handle_09, 1, {kAnswerAl, kServiceChanges}},
    {kDos, 0x0E, handle_0e, 1, {kAnswerAl, kServiceChanges}},
    {kDos, 0x19, handle_19, 1, {kAnswerAl, kServiceChanges}},
    {kDos, 0x25, handle_25, 1, {kNoAnswer, kServiceChanges}},
    {kDos, 0x29, handle_29, 1, {kAnswerAl | kAnswerSi, kServiceChanges}},
    {kDos, 0x30, handle_30, 2, {kAnswerAx | kAnswerBx | kAnswerCx, kServiceChanges}},
    {kDos, 0x35, handle_35, 2, {kAnswerBx | kAnswerEs, kServiceChanges}},
    {kDos, 0x40, handle_40, 2, {kAnswerAx | kAnswerCarry, kServiceChanges}},
    // 44h is DOS 2's; its form 0Eh answers an older DOS than 3.2 as an invalid function.
    {kDos, 0x44, handle_44, 2, {kAnswerAx | kAnswerCarry, kServiceChanges}},
    {kDos, 0x47, handle_47, 2, {kAnswerAx | kAnswerCarry, kServiceChanges}},
    {kDos, 0x4A, handle_4a, 2, {kAnswerAx | kAnswerBx | kAnswerCarry, kServiceChanges}},
    // EXEC's own return already changes every register it may (model/exec.h).
    {kDos, 0x4B, handle_4b, 2, {kAnswerAx | kAnswerCarry, kNoChange}},
    {kDos, 0x4C, handle_4c, 2, {kNoAnswer, kServiceChanges}},
    {kDos, 0x51, handle_51_62, 2, {kAnswerBx, kServiceChanges}},
    {kDos, 0x52, handle_52, 2, {kAnswerBx | kAnswerEs, kServiceChanges}},
    {kDos, 0x62, handle_51_62, 3, {kAnswerBx, kServiceChanges}},
};
static_assert(rows_agree_with_the_lines<kDosServices, kDos, dos_layout::kTerminateInterrupt>());

} // namespace

std::span<const Service<Dos>> Dos::services() {
    return kDosServices;
}

} // namespace model
