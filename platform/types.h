// The shared records of DOS memory, far addresses, process headers and memory arena headers, as
// DOS lays them out (dos_layout/dos_layout.h).
#pragma once

#include "dos_layout/dos_layout.h"

namespace platform {

using dos_layout::ExecParameterBlock;
using dos_layout::FarAddress;
using dos_layout::kParagraphBytes;
using dos_layout::MemoryControlBlock;
using dos_layout::ProgramSegmentPrefix;
using dos_layout::ResizeAnswer;

} // namespace platform
