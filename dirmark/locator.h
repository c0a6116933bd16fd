// Finds the parent command interpreter's environment block in the DOS memory arena and measures it.
#pragma once

#include "platform/types.h"

namespace dirmark {

// The locator's one piece of state: the segment of the parent's environment block once a walk has
// found it, 0 before. The tool starts with it 0; tests reset it between machines.
struct ParentEnvironment {
    uint16_t environment_segment;
};
extern ParentEnvironment parent_environment;

// The first block after the parent's own that the parent owns, or 0; a found segment is kept.
uint16_t find_parent_environment();

// environment_segment:0000, or the null address when the block is not found.
platform::FarAddress environment_pointer();

// The bytes the block can hold, after asking DOS to enlarge it; 0 when the block is not found.
uint16_t environment_capacity();

// The bytes in use up to and including the closing NUL; 0 when the block is not found or holds no
// end of its list within its capacity.
uint16_t environment_used();

// Capacity minus used; 0 when used is 0.
uint16_t environment_free();

} // namespace dirmark
