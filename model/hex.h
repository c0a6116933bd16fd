// Hexadecimal numbers for the model's messages.
#pragma once

#include <cstdio>
#include <string>

namespace model {

inline std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// A real-mode address as programmers write it, "SSSS:OOOO".
inline std::string hex_far(unsigned segment, unsigned offset) {
    return hex(segment, 4) + ":" + hex(offset, 4);
}

} // namespace model
