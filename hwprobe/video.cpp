// The standard detection of the active display system through the video BIOS.
#include "hwprobe/video.h"

#include "platform/services.h"

namespace hwprobe {

namespace {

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
    const uint8_t first = platform::read_port(kMonochromeStatusPort) & kVerticalSync;
    for (uint16_t i = 0; i < kSyncReads; ++i) {
        if ((platform::read_port(kMonochromeStatusPort) & kVerticalSync) != first) return true;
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
    // The display combination: VGA and MCGA BIOSes only.
    const platform::DisplayCombinationAnswer combination = platform::read_display_combination();
    uint8_t code = combination.al == 0x1a ? combination.active : 0;
    const Combination* known = find_combination(code);
    if (known == nullptr && code != kMonochromeCode) {
        // An EGA, an older BIOS, or a code we do not know: ask for the EGA's information.
        const platform::EgaInformationAnswer ega = platform::read_ega_information();
        if ((ega.bx & 0xff) != 0x10) {
            const uint16_t display =
                (ega.bx >> 8) != 0 ? monitor::kMono : kSwitchMonitors.of[ega.cx & 0x0f];
            return {adapter::kEga, display, uint16_t(((ega.bx & 0x03) + 1) * 64)};
        }
        // The equipment word's initial video mode, bits 4-5: 3 is monochrome.
        code = (platform::equipment_word() & 0x30) == 0x30 ? kMonochromeCode : kCga.code;
        known = &kCga;
    }
    // A Hercules card toggles the vertical sync bit of its status port; an MDA never does.
    if (code == kMonochromeCode) known = vertical_sync_toggles() ? &kHgc : &kMda;
    return {known->adapter_flags, known->monitor_flags, uint16_t(known->memory_units * 4)};
}

} // namespace hwprobe
