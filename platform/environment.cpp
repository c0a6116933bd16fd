// Looking up a variable in the program's own environment block.
#include "platform/environment.h"

#include "platform/services.h"

namespace platform {

// Compares names byte for byte, so case matters; a hit has a nonzero segment, since segment 0 is
// turned away first.
FarAddress find_environment_variable(const char* name) {
    const uint16_t segment = read_word(own_process_header().at(ProgramSegmentPrefix::kEnvironmentSegment));
    if (segment == 0) return {};
    uint16_t offset = 0;
    while (offset < kEnvironmentLimit && read_byte({segment, offset}) != 0) {
        uint16_t i = 0;
        while (name[i] != '\0' && read_byte({segment, uint16_t(offset + i)}) == uint8_t(name[i])) ++i;
        // Requiring '=' rejects longer names: PATH matches four bytes of PATHEXT=, then meets 'E'.
        if (name[i] == '\0' && read_byte({segment, uint16_t(offset + i)}) == '=') {
            return {segment, uint16_t(offset + i + 1)};
        }
        while (offset < kEnvironmentLimit && read_byte({segment, offset}) != 0) ++offset;
        // Steps past the entry's NUL; another NUL there ends the list.
        ++offset;
    }
    return {};
}

} // namespace platform
