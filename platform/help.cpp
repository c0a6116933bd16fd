// Whether a command tail asks for help, the DOS way: /? as its first word.
#include "platform/help.h"

#include "platform/services.h"

namespace platform {

bool asks_for_help() {
    const char* c = own_data(ProgramSegmentPrefix::kTailText);
    uint8_t left = own_tail_length();
    for (; left != 0 && is_blank(*c); --left)
        ++c;
    if (left < 2 || c[0] != '/' || c[1] != '?') return false;
    return left == 2 || is_blank(c[2]) || c[2] == '\r';
}

} // namespace platform
