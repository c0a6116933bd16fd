// The mouse probe.
#include "hwprobe/mouse.h"

#include "dos_layout/dos_layout.h"
#include "platform/services.h"

namespace hwprobe {

uint16_t mouse_reset_status() {
    // Without a mouse driver, DOS before 6 and many BIOSes leave the vector at 0000:0000, and an
    // INT through it runs whatever lies at address 0: such a machine has no driver to reset.
    if (platform::read_vector(dos_layout::kMouseInterrupt).is_null()) return 0;
    return platform::mouse_reset();
}

} // namespace hwprobe
