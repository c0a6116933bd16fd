// The words of a program's command tail, read one at a time.
#pragma once

#include "dos_layout/dos_layout.h"
#include "platform/services.h"

namespace platform {

// Splits the command tail the usual DOS way: blanks and tabs separate words, double quotes group
// blanks into a word and are dropped, "" is an empty word. The program's own name is not part
// of the tail: DOS 2 does not tell it.
class CommandLine {
public:
    // Room for the longest word a tail of 127 characters holds, and its NUL.
    static constexpr uint16_t kWordCapacity = dos_layout::ProgramSegmentPrefix::kTailCapacity + 1;

    // The program's own tail, read in place in its process header: its length byte, at most
    // 127, and the text up to the first CR. The tail shares its bytes with the default disk
    // transfer area, so a tool takes its words before any other DOS call.
    CommandLine();

    // Copies the next word into `word`, NUL-ended; false when no word is left.
    bool next_word(char (&word)[kWordCapacity]);

private:
    const char* next_; // the next character
    const char* end_;  // past the last one
};

} // namespace platform
