// Fixed texts joined from pieces at compile time: a text made of a tool's own words, its version
// and the authorship notice is one array, which one call writes.
#pragma once

#include <stdint.h>

namespace platform {

template <uint16_t Size> struct JoinedText { char bytes[Size]; };

// Calls `emit(c)` for each character of the pieces, one piece after the other.
template <typename Emit, uint16_t Count>
constexpr void each_character(const char* const (&pieces)[Count], Emit emit) {
    for (const char* piece : pieces)
        for (const char* c = piece; *c != '\0'; ++c)
            emit(*c);
}

// What `form(emit)` emits: its count of bytes, and the bytes in an array of `Size`, any bytes
// past them NUL. The forms of a text (joined, packed) are built on these two.
template <typename Form> constexpr uint16_t formed_size(Form form) {
    uint16_t size = 0;
    form([&size](char) { ++size; });
    return size;
}

template <uint16_t Size, typename Form> constexpr JoinedText<Size> formed(Form form) {
    JoinedText<Size> text{};
    uint16_t used = 0;
    form([&text, &used](char c) { text.bytes[used++] = c; });
    return text;
}

// The characters of the pieces joined, no NUL counted.
template <uint16_t Count> constexpr uint16_t joined_length(const char* const (&pieces)[Count]) {
    return formed_size([&pieces](auto emit) { each_character(pieces, emit); });
}

// The pieces joined as they are, blanks included; use it as
//   constexpr const char* kPieces[] = {...};
//   constexpr auto kText = joined<joined_length(kPieces) + 1>(kPieces);
// for a NUL-ended text, or with joined_length(kPieces) alone for a text that ends in its own
// mark (the "$" of DOS function 09h).
template <uint16_t Size, uint16_t Count>
constexpr JoinedText<Size> joined(const char* const (&pieces)[Count]) {
    return formed<Size>([&pieces](auto emit) { each_character(pieces, emit); });
}

} // namespace platform
