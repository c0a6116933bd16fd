// Fixed texts stored with each run of blanks packed into one byte, unpacked by the formatter.
//
// The help screens are laid out in columns, and a third of their bytes are blanks: packing the
// runs at compile time keeps the source readable and the programs small.
#pragma once

#include <stdint.h>

namespace platform {

// In a packed text a byte of kBlankRun + n stands for n blanks (n from 2 to 127). The texts
// themselves are ASCII, so such a byte never stands for itself.
constexpr uint8_t kBlankRun = 0x80;
constexpr uint16_t kLongestRun = 0x7f;

template <uint16_t Size> struct PackedText { char bytes[Size]; };

// Calls `emit(byte)` for the packed form of the pieces, one after the other, then a NUL.
template <typename Emit, uint16_t Count>
constexpr void pack_blanks(const char* const (&pieces)[Count], Emit emit) {
    uint16_t run = 0;
    for (const char* piece : pieces) {
        for (const char* c = piece; *c != '\0'; ++c) {
            if (*c == ' ' && run < kLongestRun) {
                ++run;
                continue;
            }
            if (run == 1) emit(' ');
            if (run > 1) emit(char(kBlankRun + run));
            run = *c == ' ' ? 1 : 0;
            if (run == 0) emit(*c);
        }
    }
    if (run == 1) emit(' ');
    if (run > 1) emit(char(kBlankRun + run));
    emit('\0');
}

template <uint16_t Count> constexpr uint16_t packed_size(const char* const (&pieces)[Count]) {
    uint16_t size = 0;
    pack_blanks(pieces, [&size](char) { ++size; });
    return size;
}

// The packed form of the pieces joined, NUL-ended; use it as
//   constexpr const char* kPieces[] = {...};
//   constexpr auto kText = packed<packed_size(kPieces)>(kPieces);
template <uint16_t Size, uint16_t Count>
constexpr PackedText<Size> packed(const char* const (&pieces)[Count]) {
    PackedText<Size> text{};
    uint16_t used = 0;
    pack_blanks(pieces, [&text, &used](char c) { text.bytes[used++] = c; });
    return text;
}

} // namespace platform
