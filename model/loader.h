// Loads a .COM or MZ .EXE image into the machine the way DOS's EXEC does, and runs it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/cpu.h"
#include "model/machine.h"

namespace model {

// The image cannot be run: not a program, too big for the memory, or a bad caller request.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr size_t kMaxComBytes = 0xFF00;
constexpr size_t kMaxTailChars = 126;

std::vector<uint8_t> read_program_file(const std::string& path);

// Builds the program's environment and block, its PSP with `tail` (" a b", as DOS passes it)
// and copies the image; returns the registers the program starts with.
Registers load_program(Machine& machine, const std::vector<uint8_t>& image, std::string_view tail);

RunResult run_program(Machine& machine, const std::vector<uint8_t>& image, std::string_view tail);

} // namespace model
