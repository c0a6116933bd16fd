// Environment blocks: NUL-ended NAME=value strings, an empty string, and from DOS 3 on a word 1
// followed by the program's path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/memory.h"

namespace model {

// The block's bytes; `program_path` is appended only when `dos_major` is 3 or later.
std::string environment_bytes(const std::vector<std::string>& variables,
                              const std::string& program_path, uint8_t dos_major);

// The variables of the environment at `segment`, read up to the empty string or `limit` bytes;
// none for segment 0.
std::vector<std::string> read_environment(const Memory& memory, uint16_t segment, uint32_t limit);

} // namespace model
