// The mouse driver behind int 33h: there or not, and its reset.
#include "model/mouse.h"

#include "dos_layout/dos_layout.h"
#include "model/layout.h"
#include "model/service.h"

namespace model {

namespace {

constexpr uint16_t kMouseButtons = 2;

// 33h: the reset (AX = 0) answers AX = FFFFh and the button count in BX. Without a driver the
// BIOS's dummy handler leaves every register, whatever the function: AX as it was passed is the
// answer.
bool handle_33(Mouse& mouse, Registers& regs) {
    if (!mouse.present()) return true;
    if (regs.ax != 0) return false;
    if (const auto buttons = mouse.reset()) {
        regs.ax = 0xFFFF;
        regs.bx = *buttons;
    }
    return true;
}

// The row, as DOS's: the driver answers under every DOS.
constexpr Service<Mouse> kMouseServices[] = {
    {dos_layout::kMouseInterrupt,
     kEveryFunction,
     handle_33,
     1,
     {kAnswerAx | kAnswerBx, kServiceChanges}},
};
static_assert(rows_agree_with_the_lines<kMouseServices, dos_layout::kMouseInterrupt>());

} // namespace

std::optional<uint16_t> Mouse::reset() {
    if (!config_.mouse) return std::nullopt;
    ++records_.mouse_resets;
    return kMouseButtons;
}

std::span<const Service<Mouse>> Mouse::services() {
    return kMouseServices;
}

} // namespace model
