// The DOS error codes that the tools act on.
#pragma once

#include "dos_layout/dos_layout.h"

namespace platform {

using dos_layout::kErrorNoMemory;

} // namespace platform
