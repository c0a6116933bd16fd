// CALLINT.EXE: drives the general interrupt routine and the mouse reset from a real-mode program,
// one case per argument letter. Cases 'r' and 's' print the carry result and the eight words of
// the record the routine gave back; 'k' calls the routine itself and prints what it kept of the
// caller's CPU state; 'm' prints what the mouse reset answered.
#include "dos_layout/dos_layout.h"
#include "platform/command_line.h"
#include "platform/program.h"
#include "platform/services.h"
#include "platform/text_stream.h"
#include "tests/software_interrupt/software_interrupt.h"

namespace {

using platform::CpuRegisters;
constexpr uint8_t kTestInterrupt = 0x60;

// Calls the routine with known values in the registers compiled code keeps across a call, and
// prints whether the direction flag is clear afterwards and each register whole (1) or not (0).
int16_t show_kept_state() {
    constexpr uint32_t kEbx = 0x0b0b0b0b, kEcx = 0x0c0c0c0c, kEsi = 0x05050505, kEdi = 0x0d0d0d0d,
                       kEbp = 0x0e0e0e0e;
    CpuRegisters regs{};
    uint32_t eax = kTestInterrupt;                               // in: the number; out: EBP
    uint32_t edx = uint32_t(reinterpret_cast<uintptr_t>(&regs)); // in: the record; out: FLAGS
    uint32_t ebx = kEbx, ecx = kEcx, esi = kEsi, edi = kEdi;
    asm volatile("pushl %%ebp\n\t"
                 "movl %[ebp], %%ebp\n\t"
                 "calll %P[routine]\n\t"
                 "pushfl\n\t"
                 "popl %%edx\n\t"
                 "movl %%ebp, %%eax\n\t"
                 "popl %%ebp"
                 : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx), "+S"(esi), "+D"(edi)
                 : [routine] "i"(&platform::software_interrupt), [ebp] "i"(kEbp)
                 : "memory", "cc");
    platform::print(platform::kStandardOutput, "DF=%d EBX=%d ECX=%d ESI=%d EDI=%d EBP=%d\n",
                    (edx & dos_layout::kDirectionFlag) != 0, ebx == kEbx, ecx == kEcx, esi == kEsi,
                    edi == kEdi, eax == kEbp);
    return 0;
}

} // namespace

int16_t program_main() {
    platform::CommandLine command_line;
    char word[platform::CommandLine::kWordCapacity];
    if (!command_line.next_word(word)) return 1;
    if (word[0] == 'k') return show_kept_state();
    if (word[0] == 'm') {
        platform::print(platform::kStandardOutput, "%d\n", platform::mouse_reset());
        return 0;
    }

    CpuRegisters regs{};
    switch (word[0]) {
    case 'r': // AX and BX through their byte views, CX and DX, SI and DI as words
        regs.high(CpuRegisters::kAx) = 0x11;
        regs.low(CpuRegisters::kAx) = 0x22;
        regs.high(CpuRegisters::kBx) = 0x33;
        regs.low(CpuRegisters::kBx) = 0x44;
        regs[CpuRegisters::kCx] = 0x5566;
        regs[CpuRegisters::kDx] = 0x7788;
        regs[CpuRegisters::kSi] = 0x0102;
        regs[CpuRegisters::kDi] = 0x0304;
        break;
    case 's': // segment words that name other segments
        regs[CpuRegisters::kDs] = 0x2000;
        regs[CpuRegisters::kEs] = 0x3000;
        break;
    default:
        return 2;
    }
    const bool carry = platform::software_interrupt(kTestInterrupt, regs);
    const uint16_t* w = regs.words;
    platform::print(platform::kStandardOutput, "%d:%d %d %d %d %d %d %d %d %d %d\n", carry, w[0],
                    w[1], w[2], w[3], w[4], w[5], w[6], w[7], regs.high(CpuRegisters::kDx),
                    regs.low(CpuRegisters::kDx));
    return 0;
}
