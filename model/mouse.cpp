// The mouse driver behind int 33h: there or not, and its reset.
#include "model/mouse.h"

namespace model {

namespace {

constexpr uint16_t kMouseButtons = 2;

} // namespace

std::optional<uint16_t> Mouse::reset() {
    if (!config_.mouse) return std::nullopt;
    ++records_.mouse_resets;
    return kMouseButtons;
}

bool Mouse::serve(Registers& regs) {
    if (!config_.mouse) return true; // no driver: the BIOS's dummy handler leaves every register
    if (regs.ax != 0) return false;
    if (const auto buttons = reset()) {
        regs.ax = 0xFFFF;
        regs.bx = *buttons;
    }
    return true;
}

} // namespace model
