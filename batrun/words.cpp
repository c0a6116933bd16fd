// batrun's words of its command tail: every byte from 0 to 32 separates, quotes are ordinary.
#include "batrun/words.h"

namespace batrun {

// Not platform::CommandLine: batrun's words follow another rule (quotes are ordinary, every
// byte up to 32 separates) and are taken in place, not copied out.
TailWords split_words(const char* tail, uint8_t length) {
    // The words are read only where the count says they were found.
    TailWords words;
    words.count = 0;
    const char* const end = tail + length;
    for (const char* at = tail; at != end;) {
        if (uint8_t(*at) <= ' ') {
            ++at;
            continue;
        }
        const char* const start = at;
        while (at != end && uint8_t(*at) > ' ')
            ++at;
        if (words.count < 2) words.first_two[words.count] = {start, uint8_t(at - start)};
        ++words.count;
    }
    return words;
}

} // namespace batrun
