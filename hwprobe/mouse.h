// The mouse and memory probes: the mouse driver's reset (interrupt 33h) and BIOS interrupt 12h.
#pragma once

#include <stdint.h>

namespace hwprobe {

// Resets the mouse driver; 0FFFFh when one is installed.
uint16_t mouse_reset_status();

// Conventional memory in kilobytes, as BIOS interrupt 12h reports it.
uint16_t bios_memory_kb();

} // namespace hwprobe
