// The register contract the programs are held to: what a DOS, BIOS or mouse service may change
// besides its answers, and the worst DOS, which on return changes all of it.
#pragma once

#include <cstdint>

#include "model/machine_types.h"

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

// Applies `changes` to `regs` as `service` returns, sparing what it answers in.
void apply_contract_changes(uint32_t changes, ServiceId service, Registers& regs);

} // namespace model
