// Looks up, sets, replaces and deletes variables in the parent's environment block, in place.
#pragma once

#include "dos_layout/dos_layout.h"
#include "platform/services.h"

namespace dirmark {

// The address of the value of the first entry named exactly `name` (no '='), or the null address
// when the block is not found, holds no list end within its capacity, or has no such entry.
dos_layout::FarAddress find_variable(const char* name);

// Stores `text` (normally NAME=value, NAME upper-cased in place from a to z): an entry of that
// name is removed, and the text is appended unless its value is empty. A text without '=' is
// appended as it is. 0 when the block now holds what was asked (also when a replacement finds no
// room but the stored value is already the new one: then nothing is written), -1 when the block
// is not found or has no room; then the block is unchanged.
int16_t put_variable(char* text);

// The small routines the two are made of. The two far ones are inlined wherever they are used:
// passed whole, a far address costs more code than their loops.
uint16_t string_length(const char* text);

[[gnu::always_inline]] inline bool name_matches(const char* name, dos_layout::FarAddress s) {
    for (; *name != '\0'; ++name, s = s.advanced(1))
        if (uint8_t(*name) != platform::read_byte(s)) return false;
    return true;
}

[[gnu::always_inline]] inline uint16_t far_string_length(dos_layout::FarAddress s) {
    uint16_t length = 0;
    while (platform::read_byte(s.advanced(length)) != 0)
        ++length;
    return length;
}

int16_t index_of_char(const char* text, char c);
char upcase_letter(char c);
bool is_lower_letter(char c);

} // namespace dirmark
