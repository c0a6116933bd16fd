// batrun's words of its command tail: every byte from 0 to 32 separates, quotes are ordinary.
#include "batrun/words.h"

#include "platform/services.h"

namespace batrun {

using Psp = platform::ProgramSegmentPrefix;

char tail_byte(Psp psp, uint8_t index) {
    return char(platform::read_byte(psp.at(uint16_t(Psp::kTailText + index))));
}

TailWords split_words(Psp psp) {
    uint8_t length = platform::read_byte(psp.at(Psp::kTailLength));
    if (length > Psp::kTailCapacity) length = Psp::kTailCapacity;
    TailWords words{};
    uint8_t start = 0;
    for (uint8_t at = 0; at <= length; ++at) {
        // The end of the tail ends the last word like a separator.
        if (at < length && uint8_t(tail_byte(psp, at)) > ' ') continue;
        if (at > start) {
            const Word word{start, uint8_t(at - start)};
            if (words.count == 0) words.first = word;
            if (words.count == 1) words.second = word;
            ++words.count;
        }
        start = uint8_t(at + 1);
    }
    return words;
}

} // namespace batrun
