// Looks up, sets, replaces and deletes variables in the parent's environment block, in place.
#pragma once

#include "platform/types.h"

namespace dirmark {

// The address of the value of the first entry named exactly `name` (no '='), or the null address
// when the block is not found, holds no list end within its capacity, or has no such entry.
platform::FarAddress find_variable(const char* name);

// Stores `text` (normally NAME=value, NAME upper-cased in place from a to z): an entry of that
// name is removed, and the text is appended unless its value is empty. A text without '=' is
// appended as it is. 0 when the block now holds what was asked, -1 when the block is not found
// or has no room; then the block is unchanged.
int16_t put_variable(char* text);

// The small routines the two are made of.
uint16_t string_length(const char* text);
bool name_matches(const char* name, platform::FarAddress s);
uint16_t far_string_length(platform::FarAddress s);
int16_t index_of_char(const char* text, char c);
char upcase_letter(char c);
bool is_lower_letter(char c);

} // namespace dirmark
