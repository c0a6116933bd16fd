// The DOS error codes that the tools act on.
#pragma once

#include <stdint.h>

namespace platform {

constexpr uint16_t kErrorPathNotFound = 3;
constexpr uint16_t kErrorNoMemory = 8;
constexpr uint16_t kErrorBadFormat = 11;

} // namespace platform
