// The register contract the programs are held to: what a DOS, BIOS or mouse service may change
// besides its answers, and the worst DOS, which on return changes all of it.
#include "model/contract.h"

namespace model {

namespace {

// What a service answers in: those registers keep what the service put there.
struct Answers {
    bool ax = false; // AX whole
    bool al = false; // AL only, which lets AH change too
    bool bx = false, cx = false, si = false, di = false, es = false;
    bool carry = false;
};

Answers answers_of(ServiceId service) {
    Answers a;
    switch (service.number) {
    case 0x10:
        if (service.function == 0x1A) a.al = a.bx = true; // display combination
        if (service.function == 0x12) a.bx = a.cx = true; // EGA information
        break;
    case 0x11:
    case 0x12:
        a.ax = true;
        break;
    case 0x33:
        a.ax = a.bx = true; // an absent driver leaves AX as it was passed, which is its answer
        break;
    case 0x21:
        switch (service.function) {
        case 0x09:
        case 0x0E:
        case 0x19:
            a.al = true;
            break;
        case 0x29:
            a.al = a.si = a.di = a.es = true;
            break;
        case 0x30:
            a.ax = a.bx = a.cx = true;
            break;
        case 0x35:
            a.bx = a.es = true;
            break;
        case 0x40:
        case 0x44:
        case 0x47:
            a.ax = a.carry = true;
            break;
        case 0x4A:
            a.ax = a.bx = a.carry = true;
            break;
        case 0x51:
        case 0x62:
            a.bx = true;
            break;
        case 0x52:
            a.bx = a.es = true;
            break;
        default:
            a.ax = a.carry = true;
        }
        break;
    default:
        a.ax = a.carry = true;
    }
    return a;
}

// Values no program would take for its own.
constexpr uint16_t kUpperHalf = 0xDEAD;
constexpr uint16_t kSegment = 0xF00D;
constexpr uint16_t kVideoWord = 0xBEEF;
constexpr uint16_t kStatusFlagBits = 0x08D5; // OF, SF, ZF, AF, PF, CF

} // namespace

void apply_contract_changes(uint32_t changes, ServiceId service, Registers& regs) {
    const Answers answers = answers_of(service);
    for (unsigned i = 0; i < 8; ++i)
        if (changes & (kUpperEax << i)) regs.upper[i] ^= kUpperHalf;
    if (changes & kDirection) regs.flags |= kDirectionFlag;
    if (changes & kStatusFlags)
        regs.flags ^= answers.carry ? uint16_t(kStatusFlagBits & ~kCarryFlag) : kStatusFlagBits;
    if (changes & kFs) regs.fs = kSegment;
    if (changes & kGs) regs.gs = kSegment;
    if ((changes & kHighOfAnswer) && answers.al && !answers.ax)
        regs.ax = uint16_t((regs.ax & 0x00FF) | 0xA500);
    if (service.number == 0x10) {
        if (changes & kVideoBp) regs.bp = kVideoWord;
        if ((changes & kVideoSi) && !answers.si) regs.si = kVideoWord;
        if ((changes & kVideoDi) && !answers.di) regs.di = kVideoWord;
    }
}

} // namespace model
