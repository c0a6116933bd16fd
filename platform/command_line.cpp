// The words of a program's command tail, read one at a time.
#include "platform/command_line.h"

namespace platform {

namespace {
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

CommandLine::CommandLine(ProgramSegmentPrefix psp) : psp_(psp) {
    uint16_t length = read_byte(psp.at(ProgramSegmentPrefix::kTailLength));
    if (length > ProgramSegmentPrefix::kTailCapacity) length = ProgramSegmentPrefix::kTailCapacity;
    while (end_ < length && at(end_) != '\r')
        ++end_;
}

bool CommandLine::next_word(char (&word)[kWordCapacity]) {
    while (next_ < end_ && is_blank(at(next_)))
        ++next_;
    if (next_ == end_) return false;
    uint16_t used = 0;
    bool quoted = false;
    for (; next_ < end_; ++next_) {
        const char c = at(next_);
        if (!quoted && is_blank(c)) break;
        if (c == '"') {
            quoted = !quoted;
        } else {
            word[used++] = c;
        }
    }
    word[used] = '\0';
    return true;
}

} // namespace platform
