// Splitting a command tail into words.
#include "platform/arguments.h"

#include "platform/services.h"

namespace platform {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }
} // namespace

void split_arguments(const char* tail, uint16_t length, Arguments& out) {
    if (length > ProgramSegmentPrefix::kTailCapacity) length = ProgramSegmentPrefix::kTailCapacity;
    // Words are written over the tail in place: dropping quotes and blanks only ever shortens
    // it, so the write position never passes the read position.
    char* text = out.text;
    for (uint16_t i = 0; i < length; ++i) text[i] = tail[i];
    text[length] = '\0';
    out.values[0] = text + length;
    out.count = 1;

    uint16_t read = 0;
    uint16_t write = 0;
    while (read < length) {
        while (read < length && is_blank(text[read])) ++read;
        if (read == length) break;
        if (out.count > Arguments::kMaxWords) break;
        out.values[out.count++] = text + write;
        bool quoted = false;
        while (read < length && (quoted || !is_blank(text[read]))) {
            const char c = text[read++];
            if (c == '"') {
                quoted = !quoted;
            } else {
                text[write++] = c;
            }
        }
        if (read < length) ++read; // the blank that ended the word
        text[write++] = '\0';
    }
}

void parse_command_tail(ProgramSegmentPrefix psp, Arguments& out) {
    uint16_t length = read_byte(psp.at(ProgramSegmentPrefix::kTailLength));
    if (length > ProgramSegmentPrefix::kTailCapacity) length = ProgramSegmentPrefix::kTailCapacity;
    char tail[ProgramSegmentPrefix::kTailCapacity];
    uint16_t used = 0;
    while (used < length) {
        const char c = char(read_byte(psp.at(uint16_t(ProgramSegmentPrefix::kTailText + used))));
        if (c == '\r') break;
        tail[used++] = c;
    }
    split_arguments(tail, used, out);
}

} // namespace platform
