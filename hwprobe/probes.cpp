// The mouse and memory probes.
#include "hwprobe/probes.h"

#include "platform/interrupt.h"
#include "platform/services.h"

namespace hwprobe {

namespace {
constexpr uint8_t kMouseInterrupt = 0x33;
constexpr uint8_t kMemorySizeInterrupt = 0x12;

uint16_t returned_ax(const platform::InterruptRegisters& regs) {
    return uint16_t(regs.ah << 8 | regs.al);
}
} // namespace

uint16_t mouse_reset_status() {
    // Without a mouse driver, DOS before 6 and many BIOSes leave the vector at 0000:0000, and an
    // INT through it runs whatever lies at address 0: such a machine has no driver to reset.
    const platform::FarAddress vector{0, kMouseInterrupt * 4};
    if (platform::read_word(vector) == 0 && platform::read_word(vector.advanced(2)) == 0) return 0;
    platform::InterruptRegisters regs{};
    platform::call_interrupt(kMouseInterrupt, regs, regs);
    return returned_ax(regs);
}

uint16_t bios_memory_kb() {
    platform::InterruptRegisters regs{};
    platform::call_interrupt(kMemorySizeInterrupt, regs, regs);
    return returned_ax(regs);
}

} // namespace hwprobe
