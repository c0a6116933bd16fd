// The words of a program's command tail, read one at a time.
#include "platform/command_line.h"

#include "platform/services.h"

namespace platform {

namespace {
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

CommandLine::CommandLine(ProgramSegmentPrefix psp) {
    uint16_t length = read_byte(psp.at(ProgramSegmentPrefix::kTailLength));
    if (length > ProgramSegmentPrefix::kTailCapacity) length = ProgramSegmentPrefix::kTailCapacity;
    for (FarAddress at = psp.at(ProgramSegmentPrefix::kTailText); end_ < length; ++end_) {
        const char c = char(read_byte(at.advanced(end_)));
        if (c == '\r') break;
        text_[end_] = c;
    }
}

bool CommandLine::next_word(char (&word)[kWordCapacity]) {
    while (next_ < end_ && is_blank(text_[next_]))
        ++next_;
    if (next_ == end_) return false;
    uint16_t used = 0;
    bool quoted = false;
    for (; next_ < end_; ++next_) {
        const char c = text_[next_];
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
