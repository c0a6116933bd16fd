// Real mode: far memory through FS, port input, the program's own segment, and each DOS and
// BIOS service as one interrupt issued in place, from its line in platform/service_table.h.
//
// The register contract every call is written against is the worst a DOS or BIOS may do: a
// service may change every register it answers in, CF, the status flags and DF, the upper halves
// of all 32-bit registers (ESP's among them), FS and GS, and for interrupt 10h also BP, SI and
// DI. So a call either declares every general register an operand or a clobber, EBP included
// (the compiler cannot be told that only an upper half changes), or keeps them all around the INT
// (PUSHAL, POPAL), as its line's form says, and after the INT clears DF and the upper half of
// ESP, through which compiled code addresses its stack. Compiled code never keeps a value in FS
// or GS: the far accessors below load FS each time. The registers a service's form selects go
// into their registers inside the asm, where they take 16 bits; the compiler would load them
// with 32-bit moves.
#pragma once

#include "dos_layout/dos_layout.h"
#include "platform/service_table.h"

// What every call does right after its INT; a string literal, since it is pasted into asm text.
#define PLATFORM_AFTER_INT "\n\tcld\n\tmovzwl %%sp, %%esp"

namespace platform {

// Compiled code takes DS = ES = SS, so other segments are reached only through FS. A MOV without
// a size suffix takes the width of its register: a byte or a word of far memory. (A byte goes in
// AL, BL, CL or DL; the assembler would refuse any other register's name.)
template <typename Value> inline Value read_far(dos_layout::FarAddress address) {
    Value value;
    asm volatile("movw %w1, %%fs\n\tmov %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(address.segment), "b"(address.offset)
                 : "memory");
    return value;
}

template <typename Value> inline void write_far(dos_layout::FarAddress address, Value value) {
    asm volatile("movw %w0, %%fs\n\tmov %2, %%fs:(%1)"
                 :
                 : "r"(address.segment), "b"(address.offset), "r"(value)
                 : "memory");
}

inline uint8_t read_byte(dos_layout::FarAddress address) {
    return read_far<uint8_t>(address);
}

inline uint16_t read_word(dos_layout::FarAddress address) {
    return read_far<uint16_t>(address);
}

inline void write_byte(dos_layout::FarAddress address, uint8_t value) {
    write_far(address, value);
}

inline void write_word(dos_layout::FarAddress address, uint16_t value) {
    write_far(address, value);
}

inline uint8_t read_port(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

// A .COM and our tiny-model .EXE both run with DS on their own process header.
inline dos_layout::ProgramSegmentPrefix own_process_header() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return {segment};
}

inline char* own_data(uint16_t offset) {
    return reinterpret_cast<char*>(uintptr_t(offset));
}

// A near pointer as DOS takes it, an offset in the program's own segment: in real mode simply
// the pointer, which the compiler can give the asm as a constant. (The host backend also needs
// the bytes' length.)
inline const void* near_bytes(const void* bytes, uint16_t) {
    return bytes;
}
inline const char* near_text(const char* text, char) {
    return text;
}

namespace service_call {

// The type of register `word`'s operand in the call of `service`: a byte when only its low byte
// goes in or comes out.
template <bool Word> struct Width { using Type = uint8_t; };
template <> struct Width<true> { using Type = uint16_t; };
template <const Service& S, uint16_t Word>
using Operand = typename Width<((S.takes | S.answers) & Word & (kAh | kBh | kCh | kDh)) != 0 ||
                               Word == kSi || Word == kDi>::Type;

// The general registers, in the order that numbers a kept call's answers (PLATFORM_KEPT_ANSWER).
constexpr uint16_t kGeneral[] = {kAx, kBx, kCx, kDx, kSi, kDi};

// The `I`th of the arguments, from 0.
template <int I, class First, class... Rest> auto nth(First first, Rest... rest) {
    if constexpr (I == 0)
        return first;
    else
        return nth<I - 1>(rest...);
}

// The argument for register `word`: as the caller gave it (a pointer stays one, so that a
// constant address is an immediate), or 0 when the service takes none there.
template <const Service& S, uint16_t Word, class... Args>
[[gnu::always_inline]] inline auto argument(Args... args) {
    constexpr int index = argument_index(S, Word);
    if constexpr (index < 0)
        return uint8_t(0);
    else
        return nth<index>(args...);
}

// How each general register takes its argument, two bits each in kGeneral's order (1 the low
// byte, 2 the word), and ES: what the asm loads.
template <const Service& S, uint16_t Word, class Argument> constexpr unsigned taken() {
    if constexpr (!S.takes_any(Word)) {
        return 0;
    } else {
        constexpr bool low_only =
            (S.takes & Word & (kAh | kBh | kCh | kDh)) == 0 && Word != kSi && Word != kDi;
        static_assert((sizeof(Argument) == 1) == low_only, "an argument as wide as its register");
        return low_only ? 1 : 2;
    }
}
template <const Service& S, class... Args> constexpr unsigned loads() {
    return taken<S, kAx, decltype(argument<S, kAx>(Args()...))>() |
           taken<S, kBx, decltype(argument<S, kBx>(Args()...))>() << 2 |
           taken<S, kCx, decltype(argument<S, kCx>(Args()...))>() << 4 |
           taken<S, kDx, decltype(argument<S, kDx>(Args()...))>() << 6 |
           taken<S, kSi, decltype(argument<S, kSi>(Args()...))>() << 8 |
           taken<S, kDi, decltype(argument<S, kDi>(Args()...))>() << 10 |
           unsigned(S.takes_any(kEs)) << 12;
}

// The `nth` register (from 0) that `service` answers in, as its index in kGeneral.
constexpr int answer(const Service& service, int nth) {
    for (int i = 0; i < 6; ++i)
        if (service.answers_any(kGeneral[i]) && nth-- == 0) return i;
    return -1;
}

constexpr int answer_count(const Service& service) {
    int count = 0;
    while (answer(service, count) >= 0)
        ++count;
    return count;
}

// The registers the line's selection sets: AX or AH, BX or BL. A word of 0 takes an XOR.
#define PLATFORM_SELECT_IN(word, high, low, full, half)                                            \
    ".if (%c[sets] & " #word ") == " #word "\n\t"                                                  \
    ".if %c[" full "] == 0\n\txorw %%" full ", %%" full "\n\t.else\n\tmovw %[" full "], %%" full   \
    "\n\t.endif\n\t.elseif %c[sets] & " #half "\n\tmovb $(%c[" full "] " high "), %%" low          \
    "\n\t.endif\n\t"
#define PLATFORM_SELECT                                                                            \
    PLATFORM_SELECT_IN(3, ">> 8", "ah", "ax", 2) PLATFORM_SELECT_IN(12, "& 0xff", "bl", "bx", 4)
static_assert(kAx == 3 && kAh == 2 && kBx == 12 && kBl == 4, "the bits PLATFORM_SELECT tests");
// A refusal read as an AL of 0: fewer bytes in the asm than compiled code takes to test the carry.
#define PLATFORM_NO_ANSWER "\n\t.if %c[no_answer]\n\tjnc 1f\n\tmovb $0, %%al\n1:\n\t.endif"

// Loads register `reg` (`low` its low byte) with operand `name` when the service takes it (the
// two bits at `shift` of `loads`: 1 the low byte, 2 the word), unless the operand already is that
// register: the compiler gives a constant as an immediate.
#define PLATFORM_LOAD_WORD(name, reg)                                                              \
    ".ifnc %w[" name "],%%" reg "\n\tmovw %w[" name "], %%" reg "\n\t.endif\n\t"
#define PLATFORM_LOAD(name, reg, low, shift)                                                       \
    ".if ((%c[loads] >> " #shift ") & 3) == 1\n\t.ifnc %b[" name "],%%" low "\n\tmovb %b[" name    \
    "], %%" low "\n\t.endif\n\t.elseif ((%c[loads] >> " #shift                                     \
    ") & 3) == 2\n\t" PLATFORM_LOAD_WORD(name, reg) ".endif\n\t"
#define PLATFORM_LOAD_INDEX(name, shift)                                                           \
    ".if (%c[loads] >> " #shift ") & 3\n\t" PLATFORM_LOAD_WORD(name, name) ".endif\n\t"
#define PLATFORM_LOADS                                                                             \
    PLATFORM_LOAD("a", "ax", "al", 0)                                                              \
    PLATFORM_LOAD("b", "bx", "bl", 2)                                                              \
    PLATFORM_LOAD("c", "cx", "cl", 4)                                                              \
    PLATFORM_LOAD("d", "dx", "dl", 6) PLATFORM_LOAD_INDEX("si", 8) PLATFORM_LOAD_INDEX("di", 10)
#define PLATFORM_TAKES_ES ".if %c[loads] >> 12\n\t"

// The `nth` answer into segment register `segment`.
#define PLATFORM_KEPT_ANSWER(nth, segment)                                                         \
    "\n\t.if %c[" nth "] == 0\n\tmovw %%ax, %%" segment "\n\t.elseif %c[" nth "] == 1\n\t"         \
    "movw %%bx, %%" segment "\n\t.elseif %c[" nth "] == 2\n\tmovw %%cx, %%" segment                \
    "\n\t.elseif %c[" nth "] == 3\n\tmovw %%dx, %%" segment "\n\t.elseif %c[" nth "] == 4\n\t"     \
    "movw %%si, %%" segment "\n\t.elseif %c[" nth "] == 5\n\tmovw %%di, %%" segment "\n\t.endif"
// Push all, ES, the selection and the inputs, the INT, ES back (it names the caller's data again)
// and a refusal read as AL 0; then, after the answers have gone into FS and GS, pop all and the
// after-INT step.
#define PLATFORM_KEPT_BEFORE                                                                       \
    "pushal\n\t" PLATFORM_TAKES_ES                                                                 \
    "pushw %%es\n\tpushw %w[es]\n\tpopw %%es\n\t.endif\n\t" PLATFORM_SELECT PLATFORM_LOADS         \
    "int %[number]\n\t" PLATFORM_TAKES_ES "popw %%es\n\t.endif" PLATFORM_NO_ANSWER
#define PLATFORM_KEPT_AFTER "\n\tpopal" PLATFORM_AFTER_INT

// The operands: each argument the service takes in its register or as an immediate, 0 for one
// it does not take (an immediate the asm leaves unused), and the line's numbers.
#define PLATFORM_INPUTS(S)                                                                         \
    [a] "ai"(argument<S, kAx>(args...)), [b] "bi"(argument<S, kBx>(args...)),                      \
        [c] "ci"(argument<S, kCx>(args...)), [d] "di"(argument<S, kDx>(args...)),                  \
        [si] "Si"(argument<S, kSi>(args...)), [di] "Di"(argument<S, kDi>(args...)),                \
        [es] "ri"(argument<S, kEs>(args...)), [loads] "i"(loads<S, Args...>()),                    \
        [number] "i"(S.interrupt), [sets] "i"(S.selection.sets), [ax] "i"(S.selection.ax),         \
        [bx] "i"(S.selection.bx), [no_answer] "i"(S.carry == Carry::kNoAnswer),                    \
        [first] "i"(answer(S, 0)), [second] "i"(answer(S, 1))

// Every general register an output, so the compiler keeps nothing in one across the INT; EBP,
// which no operand can name, a clobber. The inputs go in as for the kept form.
template <const Service& S, class... Args>
[[gnu::always_inline]] inline ServiceRegisters declared(Args... args) {
    static_assert(!S.takes_any(kEs) && !S.answers_any(kEs), "ES goes in through the kept form");
    Operand<S, kAx> a;
    Operand<S, kBx> b;
    Operand<S, kCx> c;
    Operand<S, kDx> d;
    uint16_t si, di;
    bool carry;
    asm inline volatile(PLATFORM_SELECT PLATFORM_LOADS
                        "int %[number]" PLATFORM_AFTER_INT PLATFORM_NO_ANSWER
                        : "=a"(a), "=b"(b), "=c"(c), "=d"(d), "=S"(si), "=D"(di), "=@ccc"(carry)
                        : PLATFORM_INPUTS(S)
                        : "ebp", "memory");
    // Only the answers: what the service left in another register is nothing to read.
    const auto answer = [](uint16_t word, uint16_t value) {
        return S.answers_any(word) ? value : uint16_t(0);
    };
    return {answer(kAx, a),
            answer(kBx, b),
            answer(kCx, c),
            answer(kDx, d),
            answer(kSi, si),
            answer(kDi, di),
            0,
            carry};
}

// Word `index` of kGeneral's order in `regs`.
[[gnu::always_inline]] inline void set_word(ServiceRegisters& regs, int index, uint16_t value) {
    switch (index) {
    case 0:
        regs.ax = value;
        break;
    case 1:
        regs.bx = value;
        break;
    case 2:
        regs.cx = value;
        break;
    case 3:
        regs.dx = value;
        break;
    case 4:
        regs.si = value;
        break;
    default:
        regs.di = value;
        break;
    }
}

// The registers the compiler keeps values in stay as they were. An argument the service does not
// take goes in as 0, which the compiler gives as an immediate that the asm leaves unused.
template <const Service& S, class... Args>
[[gnu::always_inline]] inline ServiceRegisters kept(Args... args) {
    static_assert(answer_count(S) <= 2, "FS and GS carry two answers");
    uint16_t first, second;
    bool carry;
    if constexpr (answer_count(S) == 0) {
        asm inline volatile(PLATFORM_KEPT_BEFORE PLATFORM_KEPT_AFTER
                            : "=@ccc"(carry)
                            : PLATFORM_INPUTS(S)
                            : "memory");
    } else if constexpr (answer_count(S) == 1) {
        asm inline volatile(PLATFORM_KEPT_BEFORE PLATFORM_KEPT_ANSWER("first", "fs")
                                PLATFORM_KEPT_AFTER "\n\tmovw %%fs, %[one]"
                            : [one] "=r"(first), "=@ccc"(carry)
                            : PLATFORM_INPUTS(S)
                            : "memory");
    } else {
        asm inline volatile(PLATFORM_KEPT_BEFORE PLATFORM_KEPT_ANSWER("first", "fs")
                                PLATFORM_KEPT_ANSWER("second", "gs") PLATFORM_KEPT_AFTER
                            "\n\tmovw %%fs, %[one]\n\tmovw %%gs, %[two]"
                            : [one] "=r"(first), [two] "=r"(second), "=@ccc"(carry)
                            : PLATFORM_INPUTS(S)
                            : "memory");
    }
    ServiceRegisters out{.carry = carry};
    if constexpr (answer_count(S) >= 1) set_word(out, answer(S, 0), first);
    if constexpr (answer_count(S) >= 2) set_word(out, answer(S, 1), second);
    return out;
}

} // namespace service_call

// The call of a service whose form is its own, each below.
template <const Service& S> struct OwnForm;

// Where EXEC keeps the stack pointer: the child may return with every register but CS:IP
// changed, so it is found again through CS.
inline uint16_t exec_stack_pointer;

// The program's segments are all one (a .COM, or our tiny-model .EXE), so CS gives SS, DS and ES
// back. A load of SS holds off interrupts until after the next instruction, which loads SP.
template <> struct OwnForm<kLoadAndExecute> {
    static ServiceRegisters call(const void* block, const char* path) {
        uint16_t ax;
        bool carry;
        asm volatile(
            "movw %%sp, %%cs:%[saved]\n\t"
            "movw %[ax], %%ax\n\t"
            "int %[number]\n\t"
            "movw %%cs, %%dx\n\t"
            "movw %%dx, %%ss\n\t"
            "movw %%cs:%[saved], %%sp\n\t"
            "movw %%dx, %%ds\n\t"
            "movw %%dx, %%es" PLATFORM_AFTER_INT
            : "=a"(ax), "=@ccc"(carry), "+d"(path), "+b"(block), [saved] "+m"(exec_stack_pointer)
            : [number] "i"(kLoadAndExecute.interrupt), [ax] "i"(kLoadAndExecute.selection.ax)
            : "ecx", "esi", "edi", "ebp", "memory");
        return {.ax = ax, .carry = carry};
    }
};

// Where the mouse reset keeps the stack while the driver runs: in the code segment, since the
// driver may leave SS, SP and DS anywhere.
inline uint16_t mouse_stack[2];

// SS is the program's data segment in every tool, and gives DS and ES back. A load of SS holds
// off interrupts until after the next instruction, which loads SP.
template <> struct OwnForm<kMouseReset> {
    static ServiceRegisters call() {
        uint16_t ax, bx;
        asm volatile("movw %%sp, %%cs:%[stack]\n\t"
                     "movw %%ss, %%cs:2+%[stack]\n\t"
                     "xorw %%ax, %%ax\n\t"
                     "int %[number]\n\t"
                     "movw %%cs:2+%[stack], %%ss\n\t"
                     "movw %%cs:%[stack], %%sp\n\t"
                     "pushw %%ss\n\t"
                     "popw %%ds\n\t"
                     "pushw %%ss\n\t"
                     "popw %%es" PLATFORM_AFTER_INT
                     : "=a"(ax), "=b"(bx), [stack] "+m"(mouse_stack)
                     : [number] "i"(kMouseReset.interrupt)
                     : "ecx", "edx", "esi", "edi", "ebp", "cc", "memory");
        return {.ax = ax, .bx = bx};
    }
};

// Issues `service` from its line: its selection, and `args` in the registers it takes (in the
// order AX, BX, CX, DX, SI, DI, ES); gives back its answers and the carry.
template <const Service& S, class... Args>
[[gnu::always_inline]] inline ServiceRegisters call(Args... args) {
    static_assert(sizeof...(Args) == argument_count(S), "one argument a register");
    if constexpr (S.form == Form::kOwn)
        return OwnForm<S>::call(args...);
    else if constexpr (S.form == Form::kKept)
        return service_call::kept<S>(args...);
    else
        return service_call::declared<S>(args...);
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

} // namespace platform
