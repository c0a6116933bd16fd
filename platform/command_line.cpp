// The words of a program's command tail, read one at a time.
#include "platform/command_line.h"

#include "dos_layout/dos_layout.h"

namespace platform {

CommandLine::CommandLine()
    : next_(own_data(dos_layout::ProgramSegmentPrefix::kTailText)), end_(next_) {
    const char* const last = next_ + own_tail_length();
    while (end_ != last && *end_ != '\r')
        ++end_;
}

bool CommandLine::next_word(char (&word)[kWordCapacity]) {
    next_ = after_blanks(next_, end_);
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
