// Reading and writing environment blocks in the modelled PC's memory.
#include "model/environment.h"

#include <algorithm>

namespace model {

std::string environment_bytes(const std::vector<std::string>& variables,
                              const std::string& program_path, uint8_t dos_major) {
    std::string bytes;
    for (const std::string& variable : variables) {
        bytes += variable;
        bytes += '\0';
    }
    bytes += '\0'; // the empty string that ends the list
    if (dos_major >= 3) bytes += std::string("\x01\0", 2) + program_path + '\0';
    return bytes;
}

std::vector<std::string> read_environment(const Memory& memory, uint16_t segment, uint32_t limit) {
    std::vector<std::string> variables;
    if (segment == 0) return variables; // no environment at all, as on DOS 1
    const uint32_t begin = linear(segment, 0);
    const uint32_t end = std::min(begin + limit, kMemorySize);
    std::string current;
    for (uint32_t at = begin; at < end; ++at) {
        const char c = static_cast<char>(memory.read_byte(at));
        if (c != '\0') {
            current += c;
            continue;
        }
        if (current.empty()) break;
        variables.push_back(current);
        current.clear();
    }
    return variables;
}

} // namespace model
