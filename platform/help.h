// The first word of a command tail, the DOS way: /? asks for help, /X is an option.
#pragma once

#include "dos_layout/dos_layout.h"

namespace platform {

// What first_option() answers for a tail without a word, and for one whose first word is no
// option; neither is a character that follows a slash.
constexpr char kNoWord = 0;
constexpr char kNotAnOption = 1;

// The first word of the program's command tail, after leading blanks and tabs: kNoWord when the
// tail ends first (its length byte, at most 127, or a carriage return); the character x, as
// typed, of an option "/x" followed by a blank, a tab, a carriage return or the end of the tail;
// kNotAnOption for any other word. The tail is read in place, in the program's own process
// header: a tool asks before any other DOS call.
char first_option();

// True when the first word is "/?".
inline bool asks_for_help() {
    return first_option() == '?';
}

// For a tool whose only options are /? and /Q: true when `option`, as first_option() answers,
// is neither no word nor /Q (either case), so the tool refuses it.
inline bool refuses(char option) {
    return option != kNoWord && (option | 0x20) != 'q';
}

// Writes `text` (`length` bytes: the tool's name and ": unknown argument") and the command tail as
// typed, which begins with the blank DOS keeps before the first word, on standard error as one
// line: the message of a tool that takes no argument but its options. Overwrites the process
// header from offset 81h - `length` to the line break after the tail.
void report_unknown_argument(const char* text, uint16_t length);

// The same for the tool's fixed `text`, which must fit between the first file control block and
// the tail.
template <uint16_t Size> void report_unknown_argument(const char (&text)[Size]) {
    static_assert(Size - 1 <= dos_layout::ProgramSegmentPrefix::kTailText.offset -
                                  dos_layout::ProgramSegmentPrefix::kFcb1.offset,
                  "the text would reach below the process header's file control blocks");
    report_unknown_argument(text, Size - 1);
}

} // namespace platform
