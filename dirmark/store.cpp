// Looks up, sets, replaces and deletes variables in the parent's environment block, in place.
#include "dirmark/store.h"

#include "dirmark/locator.h"
#include "platform/services.h"

namespace dirmark {

using platform::FarAddress;
using platform::read_byte;
using platform::write_byte;

namespace {

// The value of the first entry named exactly `name`, of `length` bytes, in a list that ends
// within the block: then every string below ends before that end.
FarAddress find_entry(const char* name, uint16_t length) {
    for (FarAddress entry = {parent_environment.environment_segment, 0}; read_byte(entry) != 0;
         entry = entry.advanced(uint16_t(far_string_length(entry) + 1))) {
        if (name_matches(name, entry) && read_byte(entry.advanced(length)) == '=')
            return entry.advanced(uint16_t(length + 1));
    }
    return {};
}

} // namespace

uint16_t string_length(const char* text) {
    uint16_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

bool is_lower_letter(char c) {
    return c >= 'a' && c <= 'z';
}

char upcase_letter(char c) {
    return is_lower_letter(c) ? char(c - ('a' - 'A')) : c;
}

int16_t index_of_char(const char* text, char c) {
    for (int16_t i = 0; text[i] != '\0'; ++i)
        if (text[i] == c) return i;
    return -1;
}

FarAddress find_variable(const char* name) {
    if (environment_used() == 0) return {};
    return find_entry(name, string_length(name));
}

// The block is measured once: the store's own edits say how the list's end moves.
int16_t put_variable(char* text) {
    if (find_parent_environment() == 0) return -1;
    const int16_t equals = index_of_char(text, '=');
    for (int16_t i = 0; i < equals; ++i)
        text[i] = upcase_letter(text[i]);
    uint16_t capacity;
    uint16_t used = environment_used(capacity);
    if (used == 0) return -1;
    if (equals >= 0) {
        text[equals] = '\0';
        const FarAddress old = find_entry(text, uint16_t(equals));
        text[equals] = '=';
        if (!old.is_null()) {
            const char* const value = text + equals + 1;
            const uint16_t value_length = string_length(value);
            const uint16_t old_length = far_string_length(old);
            // One byte more than the append needs after the removal: a replacement never leaves
            // the block exactly full. A full block that already holds the value needs nothing.
            if (uint16_t(old_length + capacity - used) < uint16_t(value_length + 1))
                return old_length == value_length && name_matches(value, old) ? 0 : -1;
            // Every byte after the entry, the list's closing NUL the last, moves down over it,
            // so removing the only string leaves an empty list.
            const FarAddress entry = {old.segment, uint16_t(old.offset - equals - 1)};
            const uint16_t removed = uint16_t(equals + 1 + old_length + 1);
            used = uint16_t(used - removed);
            for (uint16_t i = entry.offset; i < used; ++i)
                write_byte({entry.segment, i}, read_byte({entry.segment, uint16_t(i + removed)}));
            if (value_length == 0) return 0;
        }
    }
    // The text and two NULs over the closing NUL, when it fits within the capacity: the text's
    // own NUL ends the new entry, one more closes the list.
    const uint16_t length = string_length(text);
    if (uint16_t(length + 1) > uint16_t(capacity - used)) return -1;
    const FarAddress destination = {parent_environment.environment_segment, uint16_t(used - 1)};
    for (uint16_t i = 0; i <= length; ++i)
        write_byte(destination.advanced(i), uint8_t(text[i]));
    write_byte(destination.advanced(uint16_t(length + 1)), 0);
    return 0;
}

} // namespace dirmark
