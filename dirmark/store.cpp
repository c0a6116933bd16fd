// Looks up, sets, replaces and deletes variables in the parent's environment block, in place.
#include "dirmark/store.h"

#include "dirmark/locator.h"
#include "dos_layout/dos_layout.h"
#include "platform/services.h"
#include "platform/text.h"

namespace dirmark {

using dos_layout::FarAddress;
using platform::read_byte;
using platform::text_length;
using platform::write_byte;

namespace {

// The far routines the others are made of, inlined wherever they are used: passed whole, a far
// address costs more code than their loops.
[[gnu::always_inline]] inline bool name_matches(const char* name, FarAddress s) {
    for (; *name != '\0'; ++name, s = s.advanced(1))
        if (uint8_t(*name) != read_byte(s)) return false;
    return true;
}

[[gnu::always_inline]] inline uint16_t far_string_length(FarAddress s) {
    uint16_t length = 0;
    while (read_byte(s.advanced(length)) != 0)
        ++length;
    return length;
}

// Shifts every string after the entry at `start` down over it; the NUL written last closes the
// list, so removing the only string leaves an empty list.
void remove_entry(FarAddress start) {
    FarAddress source = start.advanced(far_string_length(start));
    FarAddress destination = start;
    while (read_byte(source) != 0 || read_byte(source.advanced(1)) != 0) {
        write_byte(destination, read_byte(source.advanced(1)));
        destination = destination.advanced(1);
        source = source.advanced(1);
    }
    write_byte(destination, 0);
}

// Writes the text and two NULs over the closing NUL, when it fits within the capacity.
int16_t append(const char* text) {
    const uint16_t length = text_length(text);
    if (uint16_t(length + 1) > environment_free()) return -1;
    const FarAddress destination = {find_parent_environment(), uint16_t(environment_used() - 1)};
    // The text's own NUL ends the new entry; one more closes the list.
    for (uint16_t i = 0; i <= length; ++i)
        write_byte(destination.advanced(i), uint8_t(text[i]));
    write_byte(destination.advanced(uint16_t(length + 1)), 0);
    return 0;
}

bool is_lower_letter(char c) {
    return c >= 'a' && c <= 'z';
}

char upcase_letter(char c) {
    return is_lower_letter(c) ? char(c - ('a' - 'A')) : c;
}

int16_t index_of_char(const char* text, char c) {
    for (const char* p = text; *p != '\0'; ++p)
        if (*p == c) return int16_t(p - text);
    return -1;
}

} // namespace

FarAddress find_variable(const char* name) {
    // Only a block whose list ends within its capacity is read: then every string below ends
    // before that end.
    if (environment_used() == 0) return {};
    const uint16_t length = text_length(name);
    for (FarAddress entry = {find_parent_environment(), 0}; read_byte(entry) != 0;
         entry = entry.advanced(uint16_t(far_string_length(entry) + 1))) {
        if (name_matches(name, entry) && read_byte(entry.advanced(length)) == '=')
            return entry.advanced(uint16_t(length + 1));
    }
    return {};
}

int16_t put_variable(char* text) {
    if (find_parent_environment() == 0) return -1;
    const int16_t equals = index_of_char(text, '=');
    if (equals >= 0) {
        for (int16_t i = 0; i < equals; ++i)
            text[i] = upcase_letter(text[i]);
        text[equals] = '\0';
        const FarAddress old = find_variable(text);
        text[equals] = '=';
        if (!old.is_null()) {
            const char* const value = text + equals + 1;
            const uint16_t value_length = text_length(value);
            const uint16_t old_length = far_string_length(old);
            // One byte more than the append needs after the removal: a replacement never leaves
            // the block exactly full. A full block that already holds the value needs nothing.
            if (uint16_t(old_length + environment_free()) < uint16_t(value_length + 1))
                return old_length == value_length && name_matches(value, old) ? 0 : -1;
            remove_entry({old.segment, uint16_t(old.offset - equals - 1)});
            if (value_length == 0) return 0;
        }
    }
    return append(text);
}

} // namespace dirmark
