// The DOS, BIOS and memory services that the tools call, one function each; each backend
// provides them.
#pragma once

#include "dos_layout/dos_layout.h"
#include "platform/service_table.h"

namespace platform {

uint8_t read_byte(dos_layout::FarAddress address);
uint16_t read_word(dos_layout::FarAddress address);
void write_byte(dos_layout::FarAddress address, uint8_t value);
void write_word(dos_layout::FarAddress address, uint16_t value);

uint8_t read_port(uint16_t port);

dos_layout::ProgramSegmentPrefix own_process_header();

// The bytes from `offset` of the program's own data segment, which is its process header's: in
// real mode simply the near address.
char* own_data(uint16_t offset);

constexpr uint16_t kStandardOutput = 1;
constexpr uint16_t kStandardError = 2;

} // namespace platform

// The backend's own definitions of the services above: the include path of each build names its
// folder, platform/dos/backend.h (each service one INT in place, for the DOS programs) or
// platform/host/backend.h (the services over the modelled PC, in platform/host/services.cpp).
#include "backend.h"

namespace platform {

// The typed services, each over its line of platform/service_table.h; call<> is the backend's.

// DOS function 09h (display string): the "$"-ended `text` of the program's own data to standard
// output; gives back AL as DOS left it. Inlined, so that the text's address is a constant.
[[gnu::always_inline]] inline uint8_t display_string(const char* text) {
    return uint8_t(call<kDisplayString>(near_text(text, '$')).ax);
}

// DOS function 0Eh (select disk): makes `drive` (0 = A:) current if it is valid; gives back the
// number of drive letters.
inline uint8_t select_disk(uint8_t drive) {
    return uint8_t(call<kSelectDisk>(drive).ax);
}

// DOS function 19h (get current drive), 0 = A:.
inline uint8_t current_drive() {
    return uint8_t(call<kCurrentDrive>().ax);
}

// DOS function 44h, AL = 0Eh (get logical drive map, DOS 3.2 and later) for the current drive
// (BL = 0): the letter (1 = A:) that the drive's device goes by now when it has more than one, 0
// when it has only this one. Also 0 when DOS sets the carry flag: a drive it does not map, or a
// DOS before 3.2, which refuses the function as invalid.
inline uint8_t logical_drive_map() {
    return uint8_t(call<kLogicalDriveMap>().ax);
}

// DOS function 29h with AL = 01h (parse a file name, skipping leading separators) from `text`
// into the 16-byte area `fcb`, both offsets in the program's own data; gives back the offset at
// which the parse stopped.
inline uint16_t parse_file_name(uint16_t text, uint16_t fcb) {
    return call<kParseFileName>(text, fcb).si;
}

// DOS function 40h (write); returns the count written, or -1 when DOS refused.
inline int16_t write_handle(uint16_t handle, const char* bytes, uint16_t count) {
    const ServiceRegisters answer = call<kWriteHandle>(handle, count, near_bytes(bytes, count));
    return answer.carry ? int16_t(-1) : int16_t(answer.ax);
}

// DOS function 47h (get current directory) of `drive` (1 = A:) into the 64 bytes at `buffer`, an
// offset in the program's own data; false when DOS refused.
inline bool current_directory(uint8_t drive, uint16_t buffer) {
    return !call<kCurrentDirectory>(drive, buffer).carry;
}

// DOS function 4Ah (resize memory block) on the block at `segment`: the error code (0 when DOS
// granted the request) and the paragraphs DOS answered in BX.
inline dos_layout::ResizeAnswer resize_block(uint16_t segment, uint16_t paragraphs) {
    const ServiceRegisters answer = call<kResizeBlock>(paragraphs, segment);
    return {answer.carry ? answer.ax : uint16_t(0), answer.bx};
}

// DOS function 4B00h (load and execute) of the NUL-ended `path` with the parameter block at
// `block`, both in the program's own data; returns when the child has ended: 0, or the DOS error
// code when it could not be started.
inline uint16_t load_and_execute(const char* path, const dos_layout::ExecParameterBlock* block) {
    const ServiceRegisters answer =
        call<kLoadAndExecute>(near_bytes(block, sizeof *block), near_text(path, '\0'));
    return answer.carry ? answer.ax : 0;
}

// Video BIOS function 1Ah, AL = 00h (read display combination): AL = 1Ah when the BIOS knows the
// function, BL the active display's code.
struct DisplayCombinationAnswer {
    uint8_t al;
    uint8_t active;
};
inline DisplayCombinationAnswer read_display_combination() {
    const ServiceRegisters answer = call<kDisplayCombination>();
    return {uint8_t(answer.ax), uint8_t(answer.bx)};
}

// Video BIOS function 12h, BL = 10h (EGA information): BX and CX as the BIOS left them, BL still
// 10h when there is no EGA BIOS.
struct EgaInformationAnswer {
    uint16_t bx;
    uint16_t cx;
};
inline EgaInformationAnswer read_ega_information() {
    const ServiceRegisters answer = call<kEgaInformation>();
    return {answer.bx, answer.cx};
}

// BIOS interrupt 11h: the equipment word.
inline uint16_t equipment_word() {
    return call<kEquipmentWord>().ax;
}

// BIOS interrupt 12h: conventional memory in kilobytes.
inline uint16_t memory_size_kb() {
    return call<kMemorySize>().ax;
}

// Mouse driver interrupt 33h, AX = 0000h (reset): AX as the driver left it, FFFFh when a driver
// is installed. Only for a vector that names a handler: an INT through a vector of 0 runs
// whatever lies at address 0. A driver may leave SS, SP and DS elsewhere; the call has them back.
inline uint16_t mouse_reset() {
    return call<kMouseReset>().ax;
}

// A byte or word field of the record at `record.segment`:0000 (a process header, an arena
// header, the BIOS data area), in the field's own width.
template <class Record, class Value, uint16_t Offset>
inline Value read_field(Record record, dos_layout::Field<Value, Offset>) {
    const dos_layout::FarAddress at{record.segment, Offset};
    if constexpr (sizeof(Value) == 1)
        return read_byte(at);
    else
        return read_word(at);
}

template <class Record, class Value, uint16_t Offset>
inline void write_field(Record record, dos_layout::Field<Value, Offset>,
                        typename dos_layout::Field<Value, Offset>::Type value) {
    const dos_layout::FarAddress at{record.segment, Offset};
    if constexpr (sizeof(Value) == 1)
        write_byte(at, value);
    else
        write_word(at, value);
}

// Vector `number` of the interrupt vector table.
inline dos_layout::FarAddress read_vector(uint8_t number) {
    using dos_layout::InterruptVector;
    const dos_layout::FarAddress at{0, uint16_t(number * InterruptVector::kBytes)};
    return {read_word(at.advanced(InterruptVector::kSegment.offset)),
            read_word(at.advanced(InterruptVector::kOffset.offset))};
}

// The bytes of a field of the program's own process header.
template <class Value, uint16_t Offset> inline char* own_data(dos_layout::Field<Value, Offset>) {
    return own_data(Offset);
}

// A field of the program's own process header (kParentSegment, kEnvironmentSegment), read in
// place like the rest of its own data.
template <class Value, uint16_t Offset>
inline Value own_header(dos_layout::Field<Value, Offset> field) {
    if constexpr (sizeof(Value) == 1) return Value(*own_data(field));
    Value value;
    __builtin_memcpy(&value, own_data(field), sizeof value);
    return value;
}

// The length of the program's own command tail: DOS gives at most 127, and a larger length
// byte still reads only the tail's own 127 bytes.
inline uint8_t own_tail_length() {
    const uint8_t length = own_header(dos_layout::ProgramSegmentPrefix::kTailLength);
    return length > dos_layout::ProgramSegmentPrefix::kTailCapacity
               ? uint8_t(dos_layout::ProgramSegmentPrefix::kTailCapacity)
               : length;
}

// What separates the words of a command tail the usual DOS way.
inline bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The first character from `c` on that is no blank, or `end` when none is before it.
inline const char* after_blanks(const char* c, const char* end) {
    while (c != end && is_blank(*c))
        ++c;
    return c;
}

} // namespace platform
