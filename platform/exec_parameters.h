// The parameter block of DOS function 4B00h (load and execute), as DOS reads it.
#pragma once

#include <stdint.h>

namespace platform {

// Each far pointer lies as DOS stores one, offset first.
struct ExecParameterBlock {
    uint16_t environment_segment; // 0: a copy of the caller's
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};
static_assert(sizeof(ExecParameterBlock) == 14, "DOS reads the block at fixed offsets");

} // namespace platform
