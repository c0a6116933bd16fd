// DRVMAP.COM: what DOS function 44h, AL = 0Eh (get logical drive map) answers for the current
// drive and for A: to D:, one line each: the drive (0 = current, 1 = A:), the carry and AX; then
// the current drive (1 = A:), read without touching a disk, which a shell's CD would do (on a
// floppy's phantom letter that stops at a disk prompt).
#include "platform/program.h"
#include "platform/services.h"
#include "platform/text_stream.h"
#include "tests/software_interrupt/software_interrupt.h"

int16_t program_main() {
    for (uint16_t drive = 0; drive <= 4; ++drive) {
        platform::CpuRegisters regs{};
        regs[platform::CpuRegisters::kAx] = 0x440E;
        regs[platform::CpuRegisters::kBx] = drive;
        const bool carry = platform::software_interrupt(0x21, regs);
        platform::print(platform::kStandardOutput, "drive %d carry %d ax %d\n", int(drive),
                        int(carry), int(regs[platform::CpuRegisters::kAx]));
    }
    platform::print(platform::kStandardOutput, "current drive %d\n",
                    int(platform::current_drive()) + 1);
    return 0;
}
