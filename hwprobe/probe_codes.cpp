// The rules from reported values to probe codes.
#include "hwprobe/probe_codes.h"

namespace hwprobe {

namespace {

// Code k for the highest of `count` bits set in `value`, counting from `first_bit` as 1.
int16_t highest_bit_code(uint16_t value, uint16_t first_bit, int16_t count) {
    int16_t code = kUndetermined;
    for (int16_t k = 1; k <= count; ++k) {
        if (value & first_bit) code = k;
        first_bit = uint16_t(first_bit << 1);
    }
    return code;
}

} // namespace

int16_t adapter_code_for(uint16_t adapter_flags) {
    return highest_bit_code(adapter_flags, 0x01, 6);
}

int16_t display_code_for(uint16_t monitor_flags) {
    const uint16_t analog_both = hwprobe::monitor::kAnalogMono | hwprobe::monitor::kAnalogColor;
    if ((monitor_flags & analog_both) == analog_both) return 6;
    return highest_bit_code(monitor_flags, 0x01, 5);
}

int16_t video_memory_code_for(uint16_t video_memory_kb) {
    return highest_bit_code(video_memory_kb, 0x10, 6);
}

int16_t system_memory_code_for(int16_t system_memory_kb) {
    if (system_memory_kb > 640) return 4;
    if (system_memory_kb == 640) return 3;
    if (system_memory_kb == 512) return 2;
    if (system_memory_kb == 256) return 1;
    return kUndetermined;
}

int16_t mouse_code_for(uint16_t reset_status) {
    return reset_status == 0xffff ? 1 : 2;
}

int16_t comspec_code_for(uint8_t first_character) {
    const uint8_t upper = uint8_t(first_character & ~0x20);
    // Clearing bit 5 maps a-z onto A-Z, and nothing else onto them.
    if (upper >= 'A' && upper <= 'Z') return int16_t(upper - 'A' + 1);
    return kUndetermined;
}

} // namespace hwprobe
