// Real mode: far memory through FS, port input, the program's own segment, and each DOS and
// BIOS service as one interrupt issued in place.
//
// The register contract every call is written against is the worst a DOS or BIOS may do: a
// service may change every register it answers in, CF, the status flags and DF, the upper halves
// of all 32-bit registers (ESP's among them), FS and GS, and for interrupt 10h also BP, SI and
// DI. So each call declares every general register an output or a clobber, EBP included (the
// compiler cannot be told that only an upper half changes), and after the INT clears DF and the
// upper half of ESP, through which compiled code addresses its stack. Compiled code never keeps
// a value in FS or GS: the far accessors below load FS each time. Constants go into registers
// inside the asm, where they take 16 bits; the compiler would load them with 32-bit moves.
#pragma once

#include "platform/interrupt.h"

// What every call does right after its INT; a string literal, since it is pasted into asm text.
#define PLATFORM_AFTER_INT "\n\tcld\n\tmovzwl %%sp, %%esp"

namespace platform {

// Compiled code takes DS = ES = SS, so other segments are reached only through FS.
inline uint8_t read_byte(FarAddress address) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(address.segment), "b"(address.offset)
                 : "memory");
    return value;
}

inline uint16_t read_word(FarAddress address) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(address.segment), "b"(address.offset)
                 : "memory");
    return value;
}

inline void write_byte(FarAddress address, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
                 :
                 : "r"(address.segment), "b"(address.offset), "q"(value)
                 : "memory");
}

inline void write_word(FarAddress address, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)"
                 :
                 : "r"(address.segment), "b"(address.offset), "r"(value)
                 : "memory");
}

inline uint8_t read_port(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

// A .COM and our tiny-model .EXE both run with DS on their own process header.
inline ProgramSegmentPrefix own_process_header() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return {segment};
}

inline char* own_data(uint16_t offset) {
    return reinterpret_cast<char*>(uintptr_t(offset));
}

// The text's address is put into DX inside the asm, which only a constant allows.
[[gnu::always_inline]] inline uint16_t display_string(const char* text) {
    uint16_t ax;
    asm volatile("movw %[text], %%dx\n\tmovb $0x09, %%ah\n\tint $0x21" PLATFORM_AFTER_INT
                 : "=a"(ax)
                 : [text] "i"(text)
                 : "ebx", "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
    return ax;
}

inline uint8_t select_disk(uint8_t drive) {
    uint8_t count;
    asm volatile("movb $0x0e, %%ah\n\tint $0x21" PLATFORM_AFTER_INT
                 : "=a"(count), "+d"(drive)
                 :
                 : "ebx", "ecx", "esi", "edi", "ebp", "cc", "memory");
    return count;
}

// BL = 0 asks for the current drive. A refusal leaves an error code in AL, which the asm turns
// into the 0 of "no other letter" with fewer bytes than compiled code takes to test the carry.
inline uint8_t logical_drive_map() {
    uint8_t letter;
    asm volatile("movw $0x440e, %%ax\n\txorw %%bx, %%bx\n\tint $0x21" PLATFORM_AFTER_INT "\n\t"
                 "jnc 1f\n\t"
                 "movb $0, %%al\n"
                 "1:"
                 : "=a"(letter)
                 :
                 : "ebx", "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
    return letter;
}

// A service that reads nothing but AH (none for the BIOS's 11h and 12h) and answers in AX.
template <uint8_t Number, int16_t Function = -1>
[[gnu::always_inline]] inline uint16_t answer_in_ax() {
    uint16_t ax;
    if constexpr (Function < 0) {
        asm volatile("int %[number]" PLATFORM_AFTER_INT
                     : "=a"(ax)
                     : [number] "i"(Number)
                     : "ebx", "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
    } else {
        asm volatile("movb %[function], %%ah\n\tint %[number]" PLATFORM_AFTER_INT
                     : "=a"(ax)
                     : [number] "i"(Number), [function] "i"(uint8_t(Function))
                     : "ebx", "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
    }
    return ax;
}

inline uint8_t current_drive() {
    return uint8_t(answer_in_ax<0x21, 0x19>());
}

inline uint16_t parse_file_name(uint16_t text, uint16_t fcb) {
    asm volatile("movw $0x2901, %%ax\n\tint $0x21" PLATFORM_AFTER_INT
                 : "+S"(text), "+D"(fcb)
                 :
                 : "eax", "ebx", "ecx", "edx", "ebp", "cc", "memory");
    return text;
}

inline int16_t write_handle(uint16_t handle, const char* bytes, uint16_t count) {
    uint16_t ax;
    bool refused;
    asm volatile("movb $0x40, %%ah\n\tint $0x21" PLATFORM_AFTER_INT
                 : "=a"(ax), "=@ccc"(refused), "+b"(handle), "+c"(count), "+d"(bytes)
                 :
                 : "esi", "edi", "ebp", "memory");
    return refused ? int16_t(-1) : int16_t(ax);
}

inline bool current_directory(uint8_t drive, uint16_t buffer) {
    bool refused;
    asm volatile("movb $0x47, %%ah\n\tint $0x21" PLATFORM_AFTER_INT
                 : "=@ccc"(refused), "+d"(drive), "+S"(buffer)
                 :
                 : "eax", "ebx", "ecx", "edi", "ebp", "memory");
    return !refused;
}

// ES names the block for the call only: compiled code takes ES = DS.
inline ResizeAnswer resize_block(uint16_t segment, uint16_t paragraphs) {
    uint16_t ax;
    bool refused;
    asm volatile("pushw %%es\n\t"
                 "movw %[segment], %%es\n\t"
                 "movb $0x4a, %%ah\n\t"
                 "int $0x21\n\t"
                 "popw %%es" PLATFORM_AFTER_INT
                 : "=a"(ax), "=@ccc"(refused), "+b"(paragraphs), [segment] "+d"(segment)
                 :
                 : "ecx", "esi", "edi", "ebp", "memory");
    return {refused ? ax : uint16_t(0), paragraphs};
}

// Where EXEC keeps the stack pointer: the child may return with every register but CS:IP
// changed, so it is found again through CS.
inline uint16_t exec_stack_pointer;

// The program's segments are all one (a .COM, or our tiny-model .EXE), so CS gives SS, DS and ES
// back. A load of SS holds off interrupts until after the next instruction, which loads SP.
inline uint16_t load_and_execute(const char* path, const ExecParameterBlock* block) {
    uint16_t ax;
    bool refused;
    asm volatile("movw %%sp, %%cs:%[saved]\n\t"
                 "movw $0x4b00, %%ax\n\t"
                 "int $0x21\n\t"
                 "movw %%cs, %%dx\n\t"
                 "movw %%dx, %%ss\n\t"
                 "movw %%cs:%[saved], %%sp\n\t"
                 "movw %%dx, %%ds\n\t"
                 "movw %%dx, %%es" PLATFORM_AFTER_INT
                 : "=a"(ax), "=@ccc"(refused), "+d"(path),
                   "+b"(block), [saved] "+m"(exec_stack_pointer)
                 :
                 : "ecx", "esi", "edi", "ebp", "memory");
    return refused ? ax : 0;
}

inline DisplayCombinationAnswer read_display_combination() {
    uint8_t al, bl;
    asm volatile("movw $0x1a00, %%ax\n\tint $0x10" PLATFORM_AFTER_INT
                 : "=a"(al), "=b"(bl)
                 :
                 : "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
    return {al, bl};
}

inline EgaInformationAnswer read_ega_information() {
    uint16_t bx, cx;
    asm volatile("movb $0x12, %%ah\n\tmovb $0x10, %%bl\n\tint $0x10" PLATFORM_AFTER_INT
                 : "=b"(bx), "=c"(cx)
                 :
                 : "eax", "edx", "esi", "edi", "ebp", "cc", "memory");
    return {bx, cx};
}

inline uint16_t equipment_word() {
    return answer_in_ax<0x11>();
}

inline uint16_t memory_size_kb() {
    return answer_in_ax<0x12>();
}

// Where call_interrupt keeps the stack while the handler runs: in the code segment, since the
// handler may leave SS, SP and DS anywhere.
inline uint16_t interrupt_stack[2];

// The interrupt's number is an immediate byte of the INT instruction, so `number` must be a
// constant where the call is inlined. SS is the program's data segment in every tool, and gives
// DS and ES back.
[[gnu::always_inline]] inline int16_t call_interrupt(int16_t number, const InterruptRegisters& in,
                                                     InterruptRegisters& out) {
    using Slot = InterruptRegisters;
    if (number == 0) {
        out = InterruptRegisters{};
        return 0;
    }
    const uint16_t own = own_process_header().segment;
    uint16_t ax = uint16_t(in[Slot::kAh] << 8 | uint8_t(in[Slot::kAl]));
    uint16_t bx = uint16_t(in[Slot::kBh] << 8 | uint8_t(in[Slot::kBl]));
    uint16_t cx = uint16_t(in[Slot::kCh] << 8 | uint8_t(in[Slot::kCl]));
    uint16_t dx = uint16_t(in[Slot::kDh] << 8 | uint8_t(in[Slot::kDl]));
    uint16_t si = in[Slot::kSi];
    uint16_t di = in[Slot::kDi];
    const uint16_t ds = in[Slot::kDs] != 0 ? in[Slot::kDs] : own;
    uint16_t es = in[Slot::kEs] != 0 ? in[Slot::kEs] : own;
    bool carry;
    asm volatile("movw %%sp, %%cs:%[stack]\n\t"
                 "movw %%ss, %%cs:2+%[stack]\n\t"
                 "movw %[es], %%es\n\t"
                 "movw %[ds], %%ds\n\t"
                 "clc\n\t"
                 "int %[number]\n\t"
                 "movw %%cs:2+%[stack], %%ss\n\t"
                 "movw %%cs:%[stack], %%sp" PLATFORM_AFTER_INT "\n\t"
                 "movw %%es, %[es]\n\t"
                 "pushw %%ss\n\t"
                 "popw %%ds\n\t"
                 "pushw %%ss\n\t"
                 "popw %%es"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di),
                   "=@ccc"(carry), [es] "+m"(es), [stack] "+m"(interrupt_stack)
                 : [number] "i"(uint8_t(number)), [ds] "m"(ds)
                 : "ebp", "memory");
    out = InterruptRegisters{};
    out[Slot::kDs] = own;
    out[Slot::kEs] = es;
    out[Slot::kSi] = si;
    out[Slot::kDi] = di;
    out[Slot::kAh] = uint8_t(ax >> 8);
    out[Slot::kAl] = uint8_t(ax);
    out[Slot::kBh] = uint8_t(bx >> 8);
    out[Slot::kBl] = uint8_t(bx);
    out[Slot::kCh] = uint8_t(cx >> 8);
    out[Slot::kCl] = uint8_t(cx);
    out[Slot::kDh] = uint8_t(dx >> 8);
    out[Slot::kDl] = uint8_t(dx);
    if (!carry) return 0;
    return ax == 0 ? 99 : int16_t(ax);
}

} // namespace platform
