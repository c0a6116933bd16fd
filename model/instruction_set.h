// Which instructions each modelled CPU lacks, read from an instruction's bytes alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/config.h"

namespace model {

// The offset of the opcode in `instruction`: past its prefixes.
size_t opcode_offset(std::span<const uint8_t> instruction);

// What `instruction` (its bytes, prefixes included) uses that `cpu` lacks, as a fault names it
// ("prefix 66h, which the 8086 lacks"), or nothing when `cpu` runs it.
std::optional<std::string> lacked_by(Cpu cpu, std::span<const uint8_t> instruction);

} // namespace model
