// The first word of a command tail, the DOS way: /? asks for help, /X is an option.
#include "platform/help.h"

#include "dos_layout/dos_layout.h"
#include "platform/services.h"

namespace platform {

namespace {

// The tail's characters that leave room for a line break inside the process header.
constexpr uint8_t kShownTail = dos_layout::ProgramSegmentPrefix::kTailCapacity - 2;

} // namespace

char first_option() {
    const char* c = own_data(dos_layout::ProgramSegmentPrefix::kTailText);
    uint8_t left = own_tail_length();
    // Not after_blanks(): the tests below read how many characters are left, which a count
    // kept here gives in fewer bytes than an end pointer's distance, in every tool that asks.
    for (; left != 0 && is_blank(*c); --left)
        ++c;
    // In this order, a tool that asks only whether the answer is '?' keeps no test of the others.
    if (left < 2 || c[0] != '/') return left == 0 || c[0] == '\r' ? kNoWord : kNotAnOption;
    return left == 2 || is_blank(c[2]) || c[2] == '\r' ? c[1] : kNotAnOption;
}

void report_unknown_argument(const char* text, uint16_t length) {
    // Built in place and written in one call: DOSes change the tail's length byte during a write
    // (measured in DOSBox, DOSBox-X and FreeDOS), as they may change the whole tail, which is
    // also the default disk transfer area. The text goes right before the tail, over the file
    // control blocks and the length byte, which nothing reads any more, and the line break right
    // after it, inside the process header: a longer tail is named by its first 125 characters.
    char* const tail = own_data(dos_layout::ProgramSegmentPrefix::kTailText);
    // The length byte read afresh (volatile), not kept in a register through the first word's
    // scan, which then runs short of byte registers and takes more code than this second read.
    uint8_t shown = *reinterpret_cast<volatile uint8_t*>(
        own_data(dos_layout::ProgramSegmentPrefix::kTailLength));
    if (shown > kShownTail) shown = kShownTail;
    // The line break as one word: CR in its low byte, which x86 keeps first.
    const uint16_t line_break = '\r' | '\n' << 8;
    __builtin_memcpy(tail + shown, &line_break, 2);
    __builtin_memcpy(tail - length, text, length);
    write_handle(kStandardError, tail - length, uint16_t(length + shown + 2));
}

} // namespace platform
