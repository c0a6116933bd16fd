// What the interrupt tests' handler answers, on the host and in real mode alike.
#pragma once

#include "dos_layout/dos_layout.h"
#include "model/machine.h"

// Fixed values in every register a record carries, AX and the carry flag as given, and SS, SP,
// BP and DS left pointing elsewhere, as a careless handler may leave them: the caller must get
// its own back, and never reports the handler's DS. The direction flag set, other values in the
// upper halves of the 32-bit registers, FS and GS: none of it may reach the caller's compiled
// code.
inline void answer_in_disorder(model::Registers& regs, uint16_t ax, bool carry) {
    regs.ax = ax;
    regs.bx = 0x1234;
    regs.cx = 0x5678;
    regs.dx = 0x9abc;
    regs.si = 0x1111;
    regs.di = 0x2222;
    regs.ds = 0x4321;
    regs.es = 0x4444;
    regs.fs = 0x4545;
    regs.gs = 0x4646;
    regs.ss = 0x0050;
    regs.sp = 0x0010;
    regs.bp = 0xdead;
    for (uint16_t& upper : regs.upper)
        upper = 0xbad0;
    regs.flags = uint16_t((regs.flags & ~dos_layout::kCarryFlag) |
                          (carry ? dos_layout::kCarryFlag : 0) | dos_layout::kDirectionFlag);
}
