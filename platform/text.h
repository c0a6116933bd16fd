// NUL-ended texts in the program's own memory.
#pragma once

#include <stdint.h>

namespace platform {

// The bytes of `text` before its NUL.
constexpr uint16_t text_length(const char* text) {
    uint16_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

} // namespace platform
