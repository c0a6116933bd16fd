// The DOS error codes that the model's services answer with (in AX, carry set).
#pragma once

#include <cstdint>

namespace model {

constexpr uint16_t kErrorInvalidFunction = 1;
constexpr uint16_t kErrorAccessDenied = 5;
constexpr uint16_t kErrorArenaTrashed = 7;
constexpr uint16_t kErrorNoMemory = 8;
constexpr uint16_t kErrorBadBlock = 9;
constexpr uint16_t kErrorInvalidDrive = 0x0F;

} // namespace model
