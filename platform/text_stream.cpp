// Standard output and error as DOS text streams, and the formatter shared by every tool.
#include "platform/text_stream.h"

#include <stdarg.h>

#include "platform/packed_text.h"
#include "platform/services.h"

namespace platform {

void TextStream::put(char c) {
    if (c == '\n') {
        write_handle(handle_, "\r\n", 2);
    } else {
        write_handle(handle_, &c, 1);
    }
}

namespace {

void put_near(TextStream& out, const char* text) {
    while (*text != '\0') out.put(*text++);
}

// Renders `value` right-aligned in `width` characters into the end of `buffer`, NUL-ended.
const char* render_number(char (&buffer)[16], int value, uint8_t width) {
    char* first = &buffer[15];
    *first = '\0';
    uint16_t magnitude = value < 0 ? uint16_t(0 - uint16_t(value)) : uint16_t(value);
    do {
        *--first = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--first = '-';
    while (first > &buffer[15 - width]) *--first = ' ';
    return first;
}

} // namespace

void print(TextStream& out, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    for (const char* c = format; *c != '\0'; ++c) {
        const uint8_t byte = uint8_t(*c);
        if (byte == '%' && *++c == 's') {
            FarAddress text = va_arg(arguments, FarAddress);
            if (text.is_null()) put_near(out, "(null)");
            for (char t; !text.is_null() && (t = char(read_byte(text))) != '\0'; text = text.advanced(1)) {
                out.put(t);
            }
        } else if (byte == '%') {
            const uint8_t width = (*c >= '1' && *c <= '9') ? uint8_t(*c++ - '0') : 0;
            char buffer[16];
            put_near(out, render_number(buffer, va_arg(arguments, int), width));
        } else {
            // One character, or the blanks of a packed run.
            for (uint8_t run = byte > kBlankRun ? uint8_t(byte - kBlankRun) : 1; run != 0; --run) {
                out.put(byte > kBlankRun ? ' ' : char(byte));
            }
        }
    }
    va_end(arguments);
}

} // namespace platform
