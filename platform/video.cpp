// The standard detection of the active display system through the video BIOS.
#include "platform/video.h"

#include "platform/services.h"

namespace platform {

namespace {

constexpr uint16_t kMonochromeStatusPort = 0x3ba;
constexpr uint8_t kVerticalSync = 0x80;
// Enough reads to span more than one frame of a Hercules card on the fastest machine we expect.
constexpr uint16_t kSyncReads = 0x8000;

// A Hercules card toggles the vertical sync bit of its status port; an MDA never does.
VideoConfig monochrome_adapter() {
    const uint8_t first = read_port(kMonochromeStatusPort) & kVerticalSync;
    for (uint16_t i = 0; i < kSyncReads; ++i) {
        if ((read_port(kMonochromeStatusPort) & kVerticalSync) != first) {
            return {adapter::kHgc, monitor::kMono, 64};
        }
    }
    return {adapter::kMda, monitor::kMono, 4};
}

// The EGA's configuration switches name its display; the same values repeat, in steps of six,
// for the EGA as primary and as secondary adapter.
uint16_t ega_switch_monitor(uint8_t switches) {
    const uint8_t setting = uint8_t((switches & 0x0f) % 6);
    if (setting < 2) return monitor::kColor;
    if (setting < 4) return monitor::kEnhancedColor;
    return monitor::kMono;
}

} // namespace

VideoConfig query_video_config() {
    CpuRegisters regs{0x1a00}; // display combination: VGA and MCGA BIOSes only
    software_interrupt(0x10, regs);
    if ((regs.ax & 0xff) == 0x1a) {
        switch (regs.bx & 0xff) {
        case 0x01: return monochrome_adapter();
        case 0x02: return {adapter::kCga, monitor::kColor, 16};
        case 0x07: return {adapter::kVga, monitor::kAnalogMono, 256};
        case 0x08: return {adapter::kVga, monitor::kAnalogColor, 256};
        case 0x0a: return {adapter::kMcga, monitor::kColor, 64};
        case 0x0b: return {adapter::kMcga, monitor::kAnalogMono, 64};
        case 0x0c: return {adapter::kMcga, monitor::kAnalogColor, 64};
        default: break; // an EGA, or a code we do not know: ask as on older BIOSes
        }
    }
    regs = CpuRegisters{0x1200, 0x0010}; // EGA information; other BIOSes leave BL alone
    software_interrupt(0x10, regs);
    if ((regs.bx & 0xff) != 0x10) {
        const uint16_t display = (regs.bx >> 8) != 0 ? monitor::kMono : ega_switch_monitor(regs.cx & 0xff);
        return {adapter::kEga, display, uint16_t(((regs.bx & 0x03) + 1) * 64)};
    }
    regs = CpuRegisters{};
    software_interrupt(0x11, regs); // equipment word: initial video mode in bits 4-5
    if ((regs.ax & 0x30) == 0x30) return monochrome_adapter();
    return {adapter::kCga, monitor::kColor, 16};
}

} // namespace platform
