// The six probe codes and the rules that turn what the machine reports into them.
#pragma once

#include <stdint.h>

#include "dos_layout/dos_layout.h"
#include "hwprobe/video.h"

namespace hwprobe {

constexpr int16_t kUndetermined = 99;

// The six codes, and what the report shows beside two of them: the memory size that the memory
// code is made from, and where COMSPEC's value lies (the null address when it is not set).
struct ProbeCodes {
    int16_t adapter_code;
    int16_t comspec_code;
    int16_t display_code;
    int16_t mouse_code;
    int16_t system_memory_code;
    int16_t video_memory_code;
    int16_t system_memory_kb; // a size, not a code
    dos_layout::FarAddress comspec;
};

int16_t adapter_code_for(uint16_t adapter_flags);
int16_t display_code_for(uint16_t monitor_flags);
int16_t video_memory_code_for(uint16_t video_memory_kb);
int16_t system_memory_code_for(int16_t system_memory_kb);
int16_t mouse_code_for(uint16_t reset_status);
// The alphabet position of the first character of COMSPEC's value.
int16_t comspec_code_for(uint8_t first_character);

} // namespace hwprobe
