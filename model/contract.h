// The register contract the programs are held to: what a DOS, BIOS or mouse service may change
// besides its answers, and the worst DOS, which on return changes all of it.
#pragma once

#include <cstdint>

#include "model/registers.h"

namespace model {

// One bit per thing a service may change that is not an answer of it.
enum ContractChange : uint32_t {
    kUpperEax = 1u << 0, // the upper half of each 32-bit register, in Registers::upper's order
    kUpperEbx = 1u << 1,
    kUpperEcx = 1u << 2,
    kUpperEdx = 1u << 3,
    kUpperEsi = 1u << 4,
    kUpperEdi = 1u << 5,
    kUpperEbp = 1u << 6,
    kUpperEsp = 1u << 7,
    kDirection = 1u << 8,   // DF set
    kStatusFlags = 1u << 9, // CF, PF, AF, ZF, SF and OF turned over (CF where it is no answer)
    kFs = 1u << 10,
    kGs = 1u << 11,
    kHighOfAnswer = 1u << 12, // AH of a service that answers in AL only
    kVideoBp = 1u << 13,      // interrupt 10h only: older BIOSes change BP, SI and DI
    kVideoSi = 1u << 14,
    kVideoDi = 1u << 15,
};
constexpr uint32_t kEveryChange = (1u << 16) - 1;
// What a service's row lets the worst DOS change: all of the contract for interrupt 10h, all but
// BP, SI and DI for the others, nothing for one whose own return already changes all it may.
constexpr uint32_t kServiceChanges = kEveryChange & ~(kVideoBp | kVideoSi | kVideoDi);
constexpr uint32_t kNoChange = 0;

// One bit per register a service answers in: the worst DOS leaves what the service put there.
// It changes no BX, CX or ES in any case; their bits complete what the row says of the service.
enum Answer : uint8_t {
    kAnswerAx = 1u << 0, // AX whole
    kAnswerAl = 1u << 1, // AL only, which lets AH change too
    kAnswerBx = 1u << 2,
    kAnswerCx = 1u << 3,
    kAnswerSi = 1u << 4,
    kAnswerDi = 1u << 5,
    kAnswerEs = 1u << 6,
    kAnswerCarry = 1u << 7,
};
constexpr uint8_t kNoAnswer = 0;

// What a service's row (model/service.h) tells the contract.
struct ContractTerms {
    uint8_t answers;  // Answer bits
    uint32_t changes; // ContractChange bits the worst DOS may make on its return
};

// Applies those of `changes` that `terms` allow to `regs` as the service returns, sparing what it
// answers in.
void apply_contract_changes(uint32_t changes, const ContractTerms& terms, Registers& regs);

} // namespace model
