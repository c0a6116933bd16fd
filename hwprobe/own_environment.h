// Looking up a variable in the program's own environment block.
#pragma once

#include "dos_layout/dos_layout.h"

namespace hwprobe {

// DOS keeps an environment below 32 KB; a block with no closing NUL is not walked past that.
constexpr uint16_t kEnvironmentLimit = 0x8000;

// The address of the value of the first variable named exactly `name`, or the null address.
dos_layout::FarAddress find_environment_variable(const char* name);

} // namespace hwprobe
