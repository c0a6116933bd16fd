// The argument list of a program, split from its command tail.
#pragma once

#include "platform/types.h"

namespace platform {

struct Arguments {
    // A tail of 127 characters holds at most 64 one-letter words.
    static constexpr uint16_t kMaxWords = 64;

    uint16_t count; // the program's name included, as argv counts it
    const char* values[kMaxWords + 1];
    char text[ProgramSegmentPrefix::kTailCapacity + 1];
};

// Splits `length` characters of `tail` the usual DOS way: blanks and tabs separate words, double
// quotes group blanks into a word and are dropped, "" is an empty word. values[0], the program's
// name, is empty: DOS 2 does not tell it.
void split_arguments(const char* tail, uint16_t length, Arguments& out);

// Reads the command tail of `psp` and splits it.
void parse_command_tail(ProgramSegmentPrefix psp, Arguments& out);

} // namespace platform
