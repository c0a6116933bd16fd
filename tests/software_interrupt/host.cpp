// The general interrupt routine over the modelled PC: the registers loaded as the program's
// INT would have them, and the model's interrupt issued.
#include "tests/software_interrupt/software_interrupt.h"

#include "dos_layout/dos_layout.h"
#include "model/machine.h"
#include "platform/services.h"

namespace platform {

bool software_interrupt(uint8_t number, CpuRegisters& regs) {
    using Index = CpuRegisters;
    const uint16_t own_segment = own_process_header().segment;
    model::Registers cpu{};
    cpu.ds = cpu.es = cpu.ss = cpu.cs = own_segment;
    cpu.ax = regs[Index::kAx];
    cpu.bx = regs[Index::kBx];
    cpu.cx = regs[Index::kCx];
    cpu.dx = regs[Index::kDx];
    cpu.si = regs[Index::kSi];
    cpu.di = regs[Index::kDi];
    if (regs[Index::kDs] != 0) cpu.ds = regs[Index::kDs];
    if (regs[Index::kEs] != 0) cpu.es = regs[Index::kEs];
    host::machine().issue_without_cpu(number, cpu);
    regs[Index::kAx] = cpu.ax;
    regs[Index::kBx] = cpu.bx;
    regs[Index::kCx] = cpu.cx;
    regs[Index::kDx] = cpu.dx;
    regs[Index::kSi] = cpu.si;
    regs[Index::kDi] = cpu.di;
    regs[Index::kDs] = own_segment;
    regs[Index::kEs] = cpu.es;
    return (cpu.flags & dos_layout::kCarryFlag) != 0;
}

} // namespace platform
