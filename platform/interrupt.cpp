// The register-slot form of the software interrupt, over the platform's primitive.
#include "platform/interrupt.h"

#include "platform/services.h"

namespace platform {

namespace {
uint16_t pair(uint16_t high, uint16_t low) { return uint16_t((high & 0xff) << 8 | (low & 0xff)); }
} // namespace

int16_t call_interrupt(int16_t number, const InterruptRegisters& in, InterruptRegisters& out) {
    if (number == 0) {
        out = InterruptRegisters{};
        return 0;
    }
    // Every slot of `in` is read before `out` is written: they may be one record.
    CpuRegisters regs{pair(in.ah, in.al), pair(in.bh, in.bl), pair(in.ch, in.cl),
                      pair(in.dh, in.dl), in.si,           in.di,
                      in.ds,              in.es};
    const bool carry = software_interrupt(uint8_t(number), regs);
    out = InterruptRegisters{};
    out.ds = regs.ds;
    out.es = regs.es;
    out.si = regs.si;
    out.di = regs.di;
    out.ah = regs.ax >> 8;
    out.al = regs.ax & 0xff;
    out.bh = regs.bx >> 8;
    out.bl = regs.bx & 0xff;
    out.ch = regs.cx >> 8;
    out.cl = regs.cx & 0xff;
    out.dh = regs.dx >> 8;
    out.dl = regs.dx & 0xff;
    if (!carry) return 0;
    return regs.ax == 0 ? 99 : int16_t(regs.ax);
}

} // namespace platform
