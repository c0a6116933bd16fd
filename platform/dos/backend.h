// Real mode: far memory through FS, port input, the program's own segment, and each DOS and
// BIOS service as one interrupt issued in place.
//
// The register contract every call is written against is the worst a DOS or BIOS may do: a
// service may change every register it answers in, CF, the status flags and DF, the upper halves
// of all 32-bit registers (ESP's among them), FS and GS, and for interrupt 10h also BP, SI and
// DI. So each call either declares every general register an output or a clobber, EBP included
// (the compiler cannot be told that only an upper half changes), or keeps them all around the INT
// (PUSHAL, POPAL; the choice per service is in `keeps` below), and after the INT clears DF and
// the upper half of ESP, through which compiled code addresses its stack. Compiled code never keeps
// a value in FS or GS: the far accessors below load FS each time. Constants go into registers
// inside the asm, where they take 16 bits; the compiler would load them with 32-bit moves.
#pragma once

// What every call does right after its INT; a string literal, since it is pasted into asm text.
#define PLATFORM_AFTER_INT "\n\tcld\n\tmovzwl %%sp, %%esp"
// A call that keeps the caller's registers: all of them pushed before the INT and popped after
// it, the answers carried past the pop in FS and GS. POPAL leaves the upper half of ESP as the
// service left it, so PLATFORM_AFTER_INT follows it too.
#define PLATFORM_KEPT_BEFORE "pushal\n\t"
#define PLATFORM_KEPT_AFTER "\n\tpopal" PLATFORM_AFTER_INT
// The same for a call that answers in two registers, `first` carried in FS to operand 0 and
// `second` in GS to operand 1.
#define PLATFORM_KEPT_AFTER_TWO(first, second)                                                     \
    "\n\tmovw %%" first ", %%fs\n\tmovw %%" second ", %%gs" PLATFORM_KEPT_AFTER                    \
    "\n\tmovw %%fs, %0\n\tmovw %%gs, %1"

namespace platform {

// For each service, whether its call keeps the caller's registers (true: the compiler keeps its
// values in registers across it) or declares every register the contract lets the service change
// (false: fewer bytes in the call itself). Each is the choice that makes the four tools smaller
// together, measured one service at a time: kept, 47h saves 4 bytes, 4Ah 20 (DIRMARK 32 fewer,
// BATRUN 12 more) and 12h 4; the others grow when kept (09h 19, 0Eh 9, 19h 4, 29h 16, 40h 8,
// 44h/0Eh 6, 1A00h 14, 12h/10h 14, 11h 10, 33h 6). 0Eh saved 7 while TOPDISK called it twice; its
// third call, after the drive map, makes the kept form the larger.
namespace keeps {
constexpr bool kDisplayString = false;      // 09h
constexpr bool kSelectDisk = false;         // 0Eh
constexpr bool kCurrentDrive = false;       // 19h
constexpr bool kParseFileName = false;      // 29h
constexpr bool kWriteHandle = false;        // 40h
constexpr bool kLogicalDriveMap = false;    // 44h, 0Eh
constexpr bool kCurrentDirectory = true;    // 47h
constexpr bool kResizeBlock = true;         // 4Ah
constexpr bool kDisplayCombination = false; // 10h, 1A00h
constexpr bool kEgaInformation = false;     // 10h, 12h/10h
constexpr bool kEquipmentWord = false;      // 11h
constexpr bool kMemorySize = true;          // 12h
constexpr bool kMouseReset = false;         // 33h, 0000h
} // namespace keeps

// Compiled code takes DS = ES = SS, so other segments are reached only through FS. A MOV without
// a size suffix takes the width of its register: a byte or a word of far memory. (A byte goes in
// AL, BL, CL or DL; the assembler would refuse any other register's name.)
template <typename Value> inline Value read_far(FarAddress address) {
    Value value;
    asm volatile("movw %w1, %%fs\n\tmov %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(address.segment), "b"(address.offset)
                 : "memory");
    return value;
}

template <typename Value> inline void write_far(FarAddress address, Value value) {
    asm volatile("movw %w0, %%fs\n\tmov %2, %%fs:(%1)"
                 :
                 : "r"(address.segment), "b"(address.offset), "r"(value)
                 : "memory");
}

inline uint8_t read_byte(FarAddress address) {
    return read_far<uint8_t>(address);
}

inline uint16_t read_word(FarAddress address) {
    return read_far<uint16_t>(address);
}

inline void write_byte(FarAddress address, uint8_t value) {
    write_far(address, value);
}

inline void write_word(FarAddress address, uint16_t value) {
    write_far(address, value);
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
    if constexpr (keeps::kDisplayString) {
        asm volatile(PLATFORM_KEPT_BEFORE "movw %[text], %%dx\n\tmovb $0x09, %%ah\n\tint $0x21\n\t"
                                          "movw %%ax, %%fs" PLATFORM_KEPT_AFTER "\n\tmovw %%fs, %0"
                     : "=r"(ax)
                     : [text] "i"(text)
                     : "cc", "memory");
        return ax;
    }
    asm volatile("movw %[text], %%dx\n\tmovb $0x09, %%ah\n\tint $0x21" PLATFORM_AFTER_INT
                 : "=a"(ax)
                 : [text] "i"(text)
                 : "ebx", "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
    return ax;
}

inline uint8_t select_disk(uint8_t drive) {
    uint8_t count;
    if constexpr (keeps::kSelectDisk) {
        uint16_t ax;
        asm volatile(PLATFORM_KEPT_BEFORE
                     "movb $0x0e, %%ah\n\tint $0x21\n\tmovw %%ax, %%fs" PLATFORM_KEPT_AFTER
                     "\n\tmovw %%fs, %0"
                     : "=r"(ax)
                     : "d"(drive)
                     : "cc", "memory");
        return uint8_t(ax);
    }
    asm volatile("movb $0x0e, %%ah\n\tint $0x21" PLATFORM_AFTER_INT
                 : "=a"(count), "+d"(drive)
                 :
                 : "ebx", "ecx", "esi", "edi", "ebp", "cc", "memory");
    return count;
}

// BL = 0 asks for the current drive. A refusal leaves an error code in AL, which the asm turns
// into the 0 of "no other letter" with fewer bytes than compiled code takes to test the carry.
inline uint8_t logical_drive_map() {
    if constexpr (keeps::kLogicalDriveMap) {
        uint16_t ax;
        asm volatile(PLATFORM_KEPT_BEFORE "movw $0x440e, %%ax\n\txorw %%bx, %%bx\n\tint $0x21\n\t"
                                          "jnc 1f\n\t"
                                          "movb $0, %%al\n"
                                          "1:\n\t"
                                          "movw %%ax, %%fs" PLATFORM_KEPT_AFTER "\n\tmovw %%fs, %0"
                     : "=r"(ax)
                     :
                     : "cc", "memory");
        return uint8_t(ax);
    }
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
template <uint8_t Number, int16_t Function = -1, bool Keep = false>
[[gnu::always_inline]] inline uint16_t answer_in_ax() {
    uint16_t ax;
    if constexpr (Keep && Function < 0) {
        asm volatile(PLATFORM_KEPT_BEFORE "int %[number]\n\tmovw %%ax, %%fs" PLATFORM_KEPT_AFTER
                                          "\n\tmovw %%fs, %0"
                     : "=r"(ax)
                     : [number] "i"(Number)
                     : "cc", "memory");
    } else if constexpr (Keep) {
        asm volatile(PLATFORM_KEPT_BEFORE "movb %[function], %%ah\n\tint %[number]\n\t"
                                          "movw %%ax, %%fs" PLATFORM_KEPT_AFTER "\n\tmovw %%fs, %0"
                     : "=r"(ax)
                     : [number] "i"(Number), [function] "i"(uint8_t(Function))
                     : "cc", "memory");
    } else if constexpr (Function < 0) {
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
    return uint8_t(answer_in_ax<0x21, 0x19, keeps::kCurrentDrive>());
}

inline uint16_t parse_file_name(uint16_t text, uint16_t fcb) {
    if constexpr (keeps::kParseFileName) {
        uint16_t after;
        asm volatile(PLATFORM_KEPT_BEFORE
                     "movw $0x2901, %%ax\n\tint $0x21\n\tmovw %%si, %%fs" PLATFORM_KEPT_AFTER
                     "\n\tmovw %%fs, %0"
                     : "=r"(after)
                     : "S"(text), "D"(fcb)
                     : "cc", "memory");
        return after;
    }
    asm volatile("movw $0x2901, %%ax\n\tint $0x21" PLATFORM_AFTER_INT
                 : "+S"(text), "+D"(fcb)
                 :
                 : "eax", "ebx", "ecx", "edx", "ebp", "cc", "memory");
    return text;
}

inline int16_t write_handle(uint16_t handle, const char* bytes, uint16_t count) {
    uint16_t ax;
    bool refused;
    if constexpr (keeps::kWriteHandle) {
        asm volatile(PLATFORM_KEPT_BEFORE
                     "movb $0x40, %%ah\n\tint $0x21\n\tmovw %%ax, %%fs" PLATFORM_KEPT_AFTER
                     "\n\tmovw %%fs, %0"
                     : "=r"(ax), "=@ccc"(refused)
                     : "b"(handle), "c"(count), "d"(bytes)
                     : "memory");
        return refused ? int16_t(-1) : int16_t(ax);
    }
    asm volatile("movb $0x40, %%ah\n\tint $0x21" PLATFORM_AFTER_INT
                 : "=a"(ax), "=@ccc"(refused), "+b"(handle), "+c"(count), "+d"(bytes)
                 :
                 : "esi", "edi", "ebp", "memory");
    return refused ? int16_t(-1) : int16_t(ax);
}

inline bool current_directory(uint8_t drive, uint16_t buffer) {
    bool refused;
    if constexpr (keeps::kCurrentDirectory) {
        asm volatile(PLATFORM_KEPT_BEFORE "movb $0x47, %%ah\n\tint $0x21" PLATFORM_KEPT_AFTER
                     : "=@ccc"(refused)
                     : "d"(drive), "S"(buffer)
                     : "memory");
        return !refused;
    }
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
    if constexpr (keeps::kResizeBlock) {
        uint16_t bx;
        asm volatile(PLATFORM_KEPT_BEFORE "pushw %%es\n\t"
                                          "movw %[segment], %%es\n\t"
                                          "movb $0x4a, %%ah\n\t"
                                          "int $0x21\n\t"
                                          "popw %%es\n\t"
                                          "movw %%ax, %%fs\n\t"
                                          "movw %%bx, %%gs" PLATFORM_KEPT_AFTER "\n\t"
                                          "movw %%fs, %0\n\t"
                                          "movw %%gs, %2"
                     : "=r"(ax), "=@ccc"(refused), "=r"(bx)
                     : "b"(paragraphs), [segment] "d"(segment)
                     : "memory");
        return {refused ? ax : uint16_t(0), bx};
    }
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

// Ends the program with exit status `status` (DOS function 4Ch).
[[noreturn]] inline void exit_program(int16_t status) {
    asm volatile("movb $0x4c, %%ah\n\tint $0x21" : : "a"(status));
    __builtin_unreachable();
}

// Moves the stack to end at `top` and runs `body`, which must not return: the frames of its
// callers are left behind, above `top` or below it.
[[noreturn]] inline void run_on_stack(char* top, void (*body)()) {
    asm volatile("movl %[top], %%esp\n\tcalll %P[body]" : : [top] "i"(top), [body] "i"(body));
    __builtin_unreachable();
}

inline DisplayCombinationAnswer read_display_combination() {
    uint8_t al, bl;
    if constexpr (keeps::kDisplayCombination) {
        uint16_t ax, bx;
        asm volatile(PLATFORM_KEPT_BEFORE
                     "movw $0x1a00, %%ax\n\tint $0x10" PLATFORM_KEPT_AFTER_TWO("ax", "bx")
                     : "=r"(ax), "=r"(bx)
                     :
                     : "cc", "memory");
        return {uint8_t(ax), uint8_t(bx)};
    }
    asm volatile("movw $0x1a00, %%ax\n\tint $0x10" PLATFORM_AFTER_INT
                 : "=a"(al), "=b"(bl)
                 :
                 : "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
    return {al, bl};
}

inline EgaInformationAnswer read_ega_information() {
    uint16_t bx, cx;
    if constexpr (keeps::kEgaInformation) {
        asm volatile(
            PLATFORM_KEPT_BEFORE
            "movb $0x12, %%ah\n\tmovb $0x10, %%bl\n\tint $0x10" PLATFORM_KEPT_AFTER_TWO("bx", "cx")
            : "=r"(bx), "=r"(cx)
            :
            : "cc", "memory");
        return {bx, cx};
    }
    asm volatile("movb $0x12, %%ah\n\tmovb $0x10, %%bl\n\tint $0x10" PLATFORM_AFTER_INT
                 : "=b"(bx), "=c"(cx)
                 :
                 : "eax", "edx", "esi", "edi", "ebp", "cc", "memory");
    return {bx, cx};
}

inline uint16_t equipment_word() {
    return answer_in_ax<0x11, -1, keeps::kEquipmentWord>();
}

inline uint16_t memory_size_kb() {
    return answer_in_ax<0x12, -1, keeps::kMemorySize>();
}

// Where mouse_reset keeps the stack while the driver runs: in the code segment, since the driver
// may leave SS, SP and DS anywhere.
inline uint16_t mouse_stack[2];

// SS is the program's data segment in every tool, and gives DS and ES back. A load of SS holds
// off interrupts until after the next instruction, which loads SP.
#define PLATFORM_MOUSE_RESET                                                                       \
    "movw %%sp, %%cs:%[stack]\n\t"                                                                 \
    "movw %%ss, %%cs:2+%[stack]\n\t"                                                               \
    "xorw %%ax, %%ax\n\t"                                                                          \
    "int $0x33\n\t"                                                                                \
    "movw %%cs:2+%[stack], %%ss\n\t"                                                               \
    "movw %%cs:%[stack], %%sp\n\t"                                                                 \
    "pushw %%ss\n\t"                                                                               \
    "popw %%ds\n\t"                                                                                \
    "pushw %%ss\n\t"                                                                               \
    "popw %%es"

inline uint16_t mouse_reset() {
    uint16_t ax;
    if constexpr (keeps::kMouseReset) {
        asm volatile(PLATFORM_KEPT_BEFORE PLATFORM_MOUSE_RESET
                     "\n\tmovw %%ax, %%fs" PLATFORM_KEPT_AFTER "\n\tmovw %%fs, %0"
                     : "=r"(ax), [stack] "+m"(mouse_stack)
                     :
                     : "cc", "memory");
        return ax;
    }
    asm volatile(PLATFORM_MOUSE_RESET PLATFORM_AFTER_INT
                 : "=a"(ax), [stack] "+m"(mouse_stack)
                 :
                 : "ebx", "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
    return ax;
}

} // namespace platform
