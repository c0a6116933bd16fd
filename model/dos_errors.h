// The DOS error codes that the model's services answer with (in AX, carry set), by their layout
// names.
#pragma once

#include "dos_layout/dos_layout.h"

namespace model {

using dos_layout::kErrorAccessDenied;
using dos_layout::kErrorArenaTrashed;
using dos_layout::kErrorBadBlock;
using dos_layout::kErrorInvalidDrive;
using dos_layout::kErrorInvalidFunction;
using dos_layout::kErrorNoMemory;

} // namespace model
