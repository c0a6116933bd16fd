// The register contract the programs are held to: what a DOS, BIOS or mouse service may change
// besides its answers, and the worst DOS, which on return changes all of it.
#include "model/contract.h"

#include "dos_layout/dos_layout.h"

namespace model {

namespace {

// Values no program would take for its own.
constexpr uint16_t kUpperHalf = 0xDEAD;
constexpr uint16_t kSegment = 0xF00D;
constexpr uint16_t kVideoWord = 0xBEEF;
constexpr uint16_t kStatusFlagBits = 0x08D5; // OF, SF, ZF, AF, PF, CF

} // namespace

void apply_contract_changes(uint32_t changes, const ContractTerms& terms, Registers& regs) {
    changes &= terms.changes;
    const auto answers = [&terms](Answer answer) { return (terms.answers & answer) != 0; };
    for (unsigned i = 0; i < 8; ++i)
        if (changes & (kUpperEax << i)) regs.upper[i] ^= kUpperHalf;
    if (changes & kDirection) regs.flags |= dos_layout::kDirectionFlag;
    if (changes & kStatusFlags)
        regs.flags ^= answers(kAnswerCarry) ? uint16_t(kStatusFlagBits & ~dos_layout::kCarryFlag)
                                            : kStatusFlagBits;
    if (changes & kFs) regs.fs = kSegment;
    if (changes & kGs) regs.gs = kSegment;
    if ((changes & kHighOfAnswer) && answers(kAnswerAl) && !answers(kAnswerAx)) regs.set_ah(0xA5);
    if (changes & kVideoBp) regs.bp = kVideoWord;
    if ((changes & kVideoSi) && !answers(kAnswerSi)) regs.si = kVideoWord;
    if ((changes & kVideoDi) && !answers(kAnswerDi)) regs.di = kVideoWord;
}

} // namespace model
