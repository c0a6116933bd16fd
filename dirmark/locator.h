// Finds the parent command interpreter's environment block in the DOS memory arena and measures it.
#pragma once

#include "dos_layout/dos_layout.h"

namespace dirmark {

// The locator's state: the segment of the parent's environment block once a walk has found it, 0
// before, and the bytes its header gave it then, before any resize request. The tool starts with
// both 0; tests reset them between machines.
struct ParentEnvironment {
    uint16_t environment_segment;
    uint16_t found_bytes;
};
extern ParentEnvironment parent_environment;

// The parent's environment block: first the block its process header names (offset 2Ch), when
// the parent owns it; else the first block after the parent's own that the parent owns and that
// holds a list of variables; 0 when neither is found. A found segment is kept.
uint16_t find_parent_environment();

// The bytes the block can hold, after asking DOS to enlarge it; 0 when the block is not found.
// Exported for the locator's tests, which check it for each arena and each answer of DOS on its
// own: through put_variable each would need a variable of just the size at the limit.
uint16_t environment_capacity();

// The bytes in use up to and including the closing NUL; 0 when the block is not found or its list
// has no end within the block as it was found: memory a resize joined to it is not the list's.
uint16_t environment_used();

// Capacity minus used; 0 when used is 0.
uint16_t environment_free();

} // namespace dirmark
