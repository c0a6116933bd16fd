// Standard output and error as DOS text streams, and the formatter shared by every tool.
#include "platform/text_stream.h"

#include <stdarg.h>

#include "dos_layout/dos_layout.h"
#include "platform/packed_text.h"
#include "platform/services.h"

namespace platform {

namespace {

// The handle that print writes to; one print runs at a time.
uint16_t output_handle;

void put(char c) {
    const bool line_break = c == '\n';
    write_handle(output_handle, line_break ? "\r\n" : &c, line_break ? 2 : 1);
}

void put_near(const char* text) {
    while (*text != '\0')
        put(*text++);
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
    while (first > &buffer[15 - width])
        *--first = ' ';
    return first;
}

} // namespace

void write_text(uint16_t handle, const char* text) {
    output_handle = handle;
    put_near(text);
}

void print(uint16_t handle, const char* format, ...) {
    output_handle = handle;
    va_list arguments;
    va_start(arguments, format);
    for (const char* c = format; *c != '\0'; ++c) {
        const uint8_t byte = uint8_t(*c);
        if (byte == '%' && *++c == 's') {
            dos_layout::FarAddress text = va_arg(arguments, dos_layout::FarAddress);
            if (text.is_null()) put_near("(null)");
            for (char t; !text.is_null() && (t = char(read_byte(text))) != '\0';
                 text = text.advanced(1)) {
                put(t);
            }
        } else if (byte == '%') {
            const uint8_t width = (*c >= '1' && *c <= '9') ? uint8_t(*c++ - '0') : 0;
            char buffer[16];
            put_near(render_number(buffer, va_arg(arguments, int), width));
        } else {
            // One character, or the blanks of a packed run.
            for (uint8_t run = byte > kBlankRun ? uint8_t(byte - kBlankRun) : 1; run != 0; --run) {
                put(byte > kBlankRun ? ' ' : char(byte));
            }
        }
    }
    va_end(arguments);
}

} // namespace platform
