// The register-slot form of the software interrupt, over the platform's primitive.
#include "platform/interrupt.h"

#include "platform/services.h"

namespace platform {

namespace {
// DS, ES, SI and DI take one slot each; AX to DX take two, high half first.
constexpr uint8_t kSegmentAndIndexWords = 4;
constexpr uint8_t kGeneralWords = 4;
} // namespace

int16_t call_interrupt(int16_t number, const InterruptRegisters& in, InterruptRegisters& out) {
    if (number == 0) {
        out = InterruptRegisters{};
        return 0;
    }
    // Every slot of `in` is read before `out` is written: they may be one record.
    CpuRegisters regs;
    for (uint8_t i = 0; i < kSegmentAndIndexWords; ++i)
        regs.words[i] = in.slots[i];
    for (uint8_t i = 0; i < kGeneralWords; ++i) {
        const uint16_t* halves = &in.slots[InterruptRegisters::kAh + 2 * i];
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&regs.words[CpuRegisters::kAx + i]);
        bytes[0] = uint8_t(halves[1]); // low half first in memory
        bytes[1] = uint8_t(halves[0]);
    }
    const bool carry = software_interrupt(uint8_t(number), regs);
    for (uint8_t i = 0; i < kSegmentAndIndexWords; ++i)
        out.slots[i] = regs.words[i];
    for (uint8_t i = 0; i < kGeneralWords; ++i) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&regs.words[CpuRegisters::kAx + i]);
        uint16_t* halves = &out.slots[InterruptRegisters::kAh + 2 * i];
        halves[0] = bytes[1];
        halves[1] = bytes[0];
    }
    if (!carry) return 0;
    const uint16_t ax = regs[CpuRegisters::kAx];
    return ax == 0 ? 99 : int16_t(ax);
}

} // namespace platform
