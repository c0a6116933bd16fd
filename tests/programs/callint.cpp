// CALLINT.EXE: drives call_interrupt from a real-mode program, one case per argument letter, and
// prints the result and the twelve slots of the record it got back; case 'k' calls the
// interrupt routine itself and prints what it kept of the caller's CPU state.
#include "platform/command_line.h"
#include "platform/interrupt.h"
#include "platform/program.h"
#include "platform/services.h"
#include "platform/text_stream.h"

namespace {

using platform::InterruptRegisters;
constexpr int16_t kTestInterrupt = 0x60;

// Calls the routine with known values in the registers compiled code keeps across a call, and
// prints whether the direction flag is clear afterwards and each register whole (1) or not (0).
int16_t show_kept_state() {
    constexpr uint32_t kEbx = 0x0b0b0b0b, kEcx = 0x0c0c0c0c, kEsi = 0x05050505, kEdi = 0x0d0d0d0d,
                       kEbp = 0x0e0e0e0e;
    platform::CpuRegisters regs{};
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
                    (edx & platform::kDirectionFlag) != 0, ebx == kEbx, ecx == kEcx, esi == kEsi,
                    edi == kEdi, eax == kEbp);
    return 0;
}

} // namespace

int16_t program_main() {
    platform::CommandLine command_line;
    char word[platform::CommandLine::kWordCapacity];
    if (!command_line.next_word(word)) return 1;
    if (word[0] == 'k') return show_kept_state();

    InterruptRegisters in{};
    InterruptRegisters out{};
    InterruptRegisters* target = &out;
    int16_t number = kTestInterrupt;
    switch (word[0]) {
    case 'z': // number 0: out is cleared, nothing is issued
        number = 0;
        for (uint16_t i = 0; i < InterruptRegisters::kSlotCount; ++i)
            in.slots[i] = uint16_t(i + 1);
        for (uint16_t& slot : out.slots)
            slot = 0xffff;
        break;
    case 'r': { // every register from its slot, high bytes of the byte slots ignored
        constexpr uint16_t kSlots[] = {0,      0,      0x0102, 0x0304, 0xff11, 0xee22,
                                       0xdd33, 0xcc44, 0xbb55, 0xaa66, 0x9977, 0x8888};
        for (uint16_t i = 0; i < InterruptRegisters::kSlotCount; ++i)
            in.slots[i] = kSlots[i];
        break;
    }
    case 's': // segment slots that name other segments
        in[InterruptRegisters::kDs] = 0x2000;
        in[InterruptRegisters::kEs] = 0x3000;
        break;
    case 'o': // one record as in and out
        for (uint16_t& slot : in.slots)
            slot = 0xff07;
        in[InterruptRegisters::kDs] = 0;
        in[InterruptRegisters::kEs] = 0;
        target = &in;
        break;
    case 'h': // only the low 8 bits name the interrupt
        number = 0x100 | kTestInterrupt;
        break;
    default:
        return 2;
    }
    const int16_t result = platform::call_interrupt(number, in, *target);
    const uint16_t* s = target->slots;
    platform::print(platform::kStandardOutput, "%d:%d %d %d %d %d %d %d %d %d %d %d %d\n", result,
                    s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11]);
    return 0;
}
