// The standard detection of the active display system through the video BIOS.
#include "platform/video.h"

#include "platform/services.h"

namespace platform {

namespace {

using Regs = CpuRegisters;

constexpr uint16_t kMonochromeStatusPort = 0x3ba;
constexpr uint8_t kVerticalSync = 0x80;
// Enough reads to span more than one frame of a Hercules card on the fastest machine we expect.
constexpr uint16_t kSyncReads = 0x8000;
// The display combination code of a monochrome adapter, which may be an MDA or a Hercules card.
constexpr uint8_t kMonochromeCode = 0x01;

// What a display combination code names, video memory in units of 4 KB to fit a byte.
struct Combination {
    uint8_t code, adapter_flags, monitor_flags, memory_units;
};
constexpr Combination kCombinations[] = {
    {0x02, adapter::kCga, monitor::kColor, 16 / 4},
    {0x07, adapter::kVga, monitor::kAnalogMono, 256 / 4},
    {0x08, adapter::kVga, monitor::kAnalogColor, 256 / 4},
    {0x0a, adapter::kMcga, monitor::kColor, 64 / 4},
    {0x0b, adapter::kMcga, monitor::kAnalogMono, 64 / 4},
    {0x0c, adapter::kMcga, monitor::kAnalogColor, 64 / 4},
};
constexpr Combination kMda{kMonochromeCode, adapter::kMda, monitor::kMono, 4 / 4};
constexpr Combination kHgc{kMonochromeCode, adapter::kHgc, monitor::kMono, 64 / 4};
constexpr const Combination& kCga = kCombinations[0];

const Combination* find_combination(uint8_t code) {
    for (const Combination& combination : kCombinations) {
        if (combination.code == code) return &combination;
    }
    return nullptr;
}

bool vertical_sync_toggles() {
    const uint8_t first = read_port(kMonochromeStatusPort) & kVerticalSync;
    for (uint16_t i = 0; i < kSyncReads; ++i) {
        if ((read_port(kMonochromeStatusPort) & kVerticalSync) != first) return true;
    }
    return false;
}

// The display that a setting of the EGA's configuration switches names; the same values repeat,
// in steps of six, for the EGA as primary and as secondary adapter.
constexpr uint8_t switch_monitor(uint8_t setting) {
    setting %= 6;
    return setting < 2 ? monitor::kColor : setting < 4 ? monitor::kEnhancedColor : monitor::kMono;
}

// The same as a table of the sixteen settings, which is smaller in the program than the sums.
struct SwitchMonitors {
    uint8_t of[16];
};
constexpr SwitchMonitors kSwitchMonitors = [] {
    SwitchMonitors table{};
    for (uint8_t setting = 0; setting < 16; ++setting)
        table.of[setting] = switch_monitor(setting);
    return table;
}();

} // namespace

VideoConfig query_video_config() {
    Regs regs{};
    regs[Regs::kAx] = 0x1a00; // display combination: VGA and MCGA BIOSes only
    software_interrupt(0x10, regs);
    uint8_t code = (regs[Regs::kAx] & 0xff) == 0x1a ? uint8_t(regs[Regs::kBx]) : 0;
    const Combination* known = find_combination(code);
    if (known == nullptr && code != kMonochromeCode) {
        // An EGA, an older BIOS, or a code we do not know: ask for the EGA's information.
        regs = Regs{};
        regs[Regs::kAx] = 0x1200;
        regs[Regs::kBx] = 0x0010; // BIOSes without an EGA leave BL alone
        software_interrupt(0x10, regs);
        const uint16_t ega = regs[Regs::kBx];
        if ((ega & 0xff) != 0x10) {
            const uint16_t display =
                (ega >> 8) != 0 ? monitor::kMono : kSwitchMonitors.of[regs[Regs::kCx] & 0x0f];
            return {adapter::kEga, display, uint16_t(((ega & 0x03) + 1) * 64)};
        }
        regs = Regs{};
        software_interrupt(0x11, regs); // equipment word: initial video mode in bits 4-5
        code = (regs[Regs::kAx] & 0x30) == 0x30 ? kMonochromeCode : kCga.code;
        known = &kCga;
    }
    // A Hercules card toggles the vertical sync bit of its status port; an MDA never does.
    if (code == kMonochromeCode) known = vertical_sync_toggles() ? &kHgc : &kMda;
    return {known->adapter_flags, known->monitor_flags, uint16_t(known->memory_units * 4)};
}

} // namespace platform
