// A program's registers as a service sees them, and a service's name as a program calls it.
#pragma once

#include <cstdint>

namespace model {

// The program's registers as an interrupt handler sees them; carry is bit 0 of flags. A 386
// program also has FS, GS and the upper halves of its 32-bit registers, which a handler may
// change as well.
struct Registers {
    uint16_t ax, bx, cx, dx, si, di, bp, sp, ds, es, ss, cs, ip, flags;
    uint16_t fs, gs;
    uint16_t upper[8]; // bits 16-31 of EAX, EBX, ECX, EDX, ESI, EDI, EBP, ESP

    // The byte registers, each a byte of its word.
    uint8_t al() const { return low(ax); }
    uint8_t ah() const { return high(ax); }
    uint8_t bl() const { return low(bx); }
    uint8_t bh() const { return high(bx); }
    uint8_t dl() const { return low(dx); }
    void set_al(uint8_t value) { set_low(ax, value); }
    void set_ah(uint8_t value) { set_high(ax, value); }
    void set_bl(uint8_t value) { set_low(bx, value); }
    void set_bh(uint8_t value) { set_high(bx, value); }

private:
    static uint8_t low(uint16_t word) { return uint8_t(word); }
    static uint8_t high(uint16_t word) { return uint8_t(word >> 8); }
    static void set_low(uint16_t& word, uint8_t value) { word = uint16_t((word & 0xFF00) | value); }
    static void set_high(uint16_t& word, uint8_t value) {
        word = uint16_t((word & 0x00FF) | value << 8);
    }
};

// A service as a program calls it: its interrupt and AH on entry.
struct ServiceId {
    uint8_t number;
    uint8_t function;

    bool operator==(const ServiceId&) const = default;
};

} // namespace model
