// Ending the program through DOS.
#include "platform/program.h"
#include "platform/services.h"

namespace platform {

void terminate(uint8_t exit_status) {
    CpuRegisters regs{};
    regs.ax = uint16_t(0x4c00 | exit_status);
    software_interrupt(0x21, regs);
    __builtin_unreachable();
}

} // namespace platform
