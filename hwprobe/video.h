// What the video BIOS and the adapter's ports tell of the active display system.
#pragma once

#include <stdint.h>

namespace hwprobe {

struct VideoConfig {
    uint16_t adapter_flags;
    uint16_t monitor_flags;
    uint16_t video_memory_kb;
};

namespace adapter {
constexpr uint16_t kMda = 0x01, kCga = 0x02, kEga = 0x04, kVga = 0x08, kMcga = 0x10, kHgc = 0x20;
}
namespace monitor {
constexpr uint16_t kMono = 0x01, kColor = 0x02, kEnhancedColor = 0x04, kAnalogMono = 0x08,
                   kAnalogColor = 0x10;
}

VideoConfig query_video_config();

} // namespace hwprobe
