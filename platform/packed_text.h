// Fixed texts stored with each run of blanks packed into one byte, unpacked by the formatter.
//
// The help screens are laid out in columns, and a third of their bytes are blanks: packing the
// runs at compile time keeps the source readable and the programs small.
#pragma once

#include <stdint.h>

#include "platform/joined_text.h"

namespace platform {

// In a packed text a byte of kBlankRun + n stands for n blanks (n from 2 to 127). The texts
// themselves are ASCII, so such a byte never stands for itself.
constexpr uint8_t kBlankRun = 0x80;
constexpr uint16_t kLongestRun = 0x7f;

// Calls `emit(byte)` for the packed form of the pieces joined, then a NUL.
template <typename Emit, uint16_t Count>
constexpr void pack_blanks(const char* const (&pieces)[Count], Emit emit) {
    uint16_t run = 0;
    const auto end_run = [&run, &emit] {
        if (run == 1) emit(' ');
        if (run > 1) emit(char(kBlankRun + run));
        run = 0;
    };
    each_character(pieces, [&run, &emit, &end_run](char c) {
        if (c == ' ' && run < kLongestRun) {
            ++run;
            return;
        }
        end_run();
        if (c == ' ')
            run = 1;
        else
            emit(c);
    });
    end_run();
    emit('\0');
}

// The bytes of the packed form, its NUL included.
template <uint16_t Count> constexpr uint16_t packed_size(const char* const (&pieces)[Count]) {
    return formed_size([&pieces](auto emit) { pack_blanks(pieces, emit); });
}

// The packed form of the pieces joined, NUL-ended; use it as
//   constexpr const char* kPieces[] = {...};
//   constexpr auto kText = packed<packed_size(kPieces)>(kPieces);
template <uint16_t Size, uint16_t Count>
constexpr JoinedText<Size> packed(const char* const (&pieces)[Count]) {
    return formed<Size>([&pieces](auto emit) { pack_blanks(pieces, emit); });
}

} // namespace platform
