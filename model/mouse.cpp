// The mouse driver behind int 33h: there or not, and its reset.
#include "model/machine.h"

namespace model {

namespace {

constexpr uint16_t kMouseButtons = 2;

} // namespace

std::optional<uint16_t> Machine::mouse_reset() {
    if (!config_.mouse) return std::nullopt;
    ++records_.mouse_resets;
    return kMouseButtons;
}

void Machine::mouse_service(Registers& regs) {
    if (!config_.mouse) return; // no driver: the BIOS's dummy handler leaves every register
    if (regs.ax == 0) {
        if (const auto buttons = mouse_reset()) {
            regs.ax = 0xFFFF;
            regs.bx = *buttons;
        }
        return;
    }
    unknown(0x33, regs);
}

} // namespace model
