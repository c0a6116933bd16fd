// The words of a program's command tail, read one at a time.
#include "platform/command_line.h"

namespace platform {

namespace {
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

CommandLine::CommandLine() : next_(own_data(ProgramSegmentPrefix::kTailText)), end_(next_) {
    uint8_t length = uint8_t(next_[-1]);
    if (length > ProgramSegmentPrefix::kTailCapacity) length = ProgramSegmentPrefix::kTailCapacity;
    while (end_ != next_ + length && *end_ != '\r')
        ++end_;
}

bool CommandLine::next_word(char (&word)[kWordCapacity]) {
    while (next_ != end_ && is_blank(*next_))
        ++next_;
    if (next_ == end_) return false;
    char* out = word;
    for (bool quoted = false; next_ != end_ && (quoted || !is_blank(*next_)); ++next_) {
        if (*next_ == '"') {
            quoted = !quoted;
        } else {
            *out++ = *next_;
        }
    }
    *out = '\0';
    return true;
}

} // namespace platform
