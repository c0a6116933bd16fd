// The general interrupt routine of the test programs, for what no tool issues: any interrupt with
// any registers. Not a service of the tools: the DOS test programs link its routine
// (software_interrupt.S, which every program that is not shipped gets), the host tests its
// implementation over the modelled PC (host.cpp).
#pragma once

#include <stdint.h>

namespace platform {

// Registers handed to and returned by a software interrupt, a word each; a byte register is a
// byte of its word, as the CPU keeps it (AL the low byte of AX, AH the high one).
struct CpuRegisters {
    enum Index : uint8_t { kDs, kEs, kSi, kDi, kAx, kBx, kCx, kDx, kCount };
    uint16_t words[kCount];

    uint16_t& operator[](Index index) { return words[index]; }
    // The byte views of AX, BX, CX and DX: x86 keeps a word's low byte first, in real mode and
    // on the host alike.
    uint8_t& low(Index index) { return reinterpret_cast<uint8_t*>(&words[index])[0]; }
    uint8_t& high(Index index) { return reinterpret_cast<uint8_t*>(&words[index])[1]; }
};

// Issues software interrupt `number` with `regs` loaded; a DS or ES of 0 leaves that segment
// register as the caller has it. Afterwards `regs` holds what the handler left, except `ds`,
// which holds the caller's own data segment. Returns true when the handler set the carry flag.
bool software_interrupt(uint8_t number, CpuRegisters& regs);

} // namespace platform
