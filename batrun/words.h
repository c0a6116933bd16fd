// batrun's words of its command tail: every byte from 0 to 32 separates, quotes are ordinary.
#pragma once

#include <stdint.h>

namespace batrun {

// A word of the tail; a word that exists is never empty.
struct TailWord {
    const char* text;
    uint8_t length;
};

// The number of words, and the first two (empty when there are fewer).
struct TailWords {
    uint8_t count;
    TailWord first_two[2];
};

// Splits the `length` bytes at `tail`.
TailWords split_words(const char* tail, uint8_t length);

} // namespace batrun
