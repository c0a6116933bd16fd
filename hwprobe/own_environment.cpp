// Looking up a variable in the program's own environment block.
#include "hwprobe/own_environment.h"

#include "dos_layout/dos_layout.h"
#include "platform/services.h"

namespace hwprobe {

dos_layout::FarAddress find_environment_variable(const char* name) {
    const uint16_t segment =
        platform::own_header(dos_layout::ProgramSegmentPrefix::kEnvironmentSegment);
    if (segment == 0) return {};
    // Past the limit the block reads as NULs, which ends every walk below.
    auto byte_at = [segment](uint16_t offset) -> char {
        return offset < kEnvironmentLimit ? char(platform::read_byte({segment, offset})) : '\0';
    };
    for (uint16_t offset = 0;;) {
        uint16_t i = 0;
        char c;
        while ((c = byte_at(uint16_t(offset + i))) != '\0' && c == name[i])
            ++i;
        if (name[i] == '\0' && c == '=') return {segment, uint16_t(offset + i + 1)};
        if (c == '\0' && i == 0) return {}; // the empty string that closes the block
        offset = uint16_t(offset + i);
        while (byte_at(offset++) != '\0') {
        }
    }
}

} // namespace hwprobe
