// batrun's words of its command tail: every byte from 0 to 32 separates, quotes are ordinary.
#pragma once

#include "platform/types.h"

namespace batrun {

// A word of the tail: its offset in the tail text and its length; a word that exists is never
// empty.
struct Word {
    uint8_t offset;
    uint8_t length;
};

// The number of words, and the first two (empty when there are fewer).
struct TailWords {
    uint8_t count;
    Word first;
    Word second;
};

// Splits the first length bytes of the command tail of `psp` (at most 127); the carriage return
// after them is not looked at.
TailWords split_words(platform::ProgramSegmentPrefix psp);

// Byte `index` of the tail text of `psp`.
char tail_byte(platform::ProgramSegmentPrefix psp, uint8_t index);

} // namespace batrun
