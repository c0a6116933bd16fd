// The mouse probe: the mouse driver's reset (interrupt 33h).
#pragma once

#include <stdint.h>

namespace hwprobe {

// Resets the mouse driver; 0FFFFh when one is installed.
uint16_t mouse_reset_status();

} // namespace hwprobe
