// Looks up, sets, replaces and deletes variables in the parent's environment block, in place.
#pragma once

#include "dos_layout/dos_layout.h"

namespace dirmark {

// The address of the value of the first entry named exactly `name` (no '='), or the null address
// when the block is not found, holds no list end within its capacity, or has no such entry.
// put_variable's lookup, exported as well for the tests, which read what a run stored through it.
dos_layout::FarAddress find_variable(const char* name);

// Stores `text` (normally NAME=value, NAME upper-cased in place from a to z): an entry of that
// name is removed, and the text is appended unless its value is empty. A text without '=' is
// appended as it is. 0 when the block now holds what was asked (also when a replacement finds no
// room but the stored value is already the new one: then nothing is written), -1 when the block
// is not found or has no room; then the block is unchanged.
int16_t put_variable(char* text);

} // namespace dirmark
