// A software interrupt through a record of byte-wide register slots.
#pragma once

#include <stdint.h>

namespace platform {

// Twelve word slots; each byte register has a slot of its own, its value in the low 8 bits.
struct InterruptRegisters {
    enum Slot : uint8_t { kDs, kEs, kSi, kDi, kAh, kAl, kBh, kBl, kCh, kCl, kDh, kDl, kSlotCount };
    uint16_t slots[kSlotCount];

    uint16_t& operator[](Slot slot) { return slots[slot]; }
    uint16_t operator[](Slot slot) const { return slots[slot]; }
};

// Issues interrupt `number` (its low 8 bits; 0 issues none) with the registers of `in` and
// fills `out` with what the handler returned; `in` and `out` may be one record. A DS or ES slot
// of 0 leaves that register as the caller has it; out's DS slot is the caller's data segment.
// Returns 0 for a clear carry flag (or number 0), else the returned AX, or 99 for an AX of 0.
int16_t call_interrupt(int16_t number, const InterruptRegisters& in, InterruptRegisters& out);

} // namespace platform
