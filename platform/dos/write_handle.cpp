// DOS function 40h (write to file or device) on the program's own data.
#include "platform/services.h"

namespace platform {

int16_t write_handle(uint16_t handle, const char* bytes, uint16_t count) {
    CpuRegisters regs{}; // DS 0: the bytes lie in our own data segment
    regs[CpuRegisters::kAx] = 0x4000;
    regs[CpuRegisters::kBx] = handle;
    regs[CpuRegisters::kCx] = count;
    regs[CpuRegisters::kDx] = uint16_t(uintptr_t(bytes));
    if (software_interrupt(0x21, regs)) return -1;
    return int16_t(regs[CpuRegisters::kAx]);
}

} // namespace platform
