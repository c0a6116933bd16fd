// Whether a command tail asks for help, the DOS way: /? as its first word.
#include "platform/help.h"

#include "platform/services.h"

namespace platform {

bool asks_for_help() {
    const char* c = own_data(ProgramSegmentPrefix::kTailLength);
    uint8_t left = uint8_t(*c++);
    if (left > ProgramSegmentPrefix::kTailCapacity) left = ProgramSegmentPrefix::kTailCapacity;
    for (; left != 0 && (*c == ' ' || *c == '\t'); --left)
        ++c;
    if (left < 2 || c[0] != '/' || c[1] != '?') return false;
    return left == 2 || c[2] == ' ' || c[2] == '\t' || c[2] == '\r';
}

} // namespace platform
