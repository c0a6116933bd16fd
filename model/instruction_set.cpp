// Which instructions each modelled CPU lacks: the 8086 those from the 80186 on, the 80286 the
// 386's prefixes and two-byte opcodes.
#include "model/instruction_set.h"

#include "model/hex.h"

// At -O3, g++ 12 warns that a copy inside std::string's operator+ (char_traits.h) may overlap
// itself, which it cannot: a known false alarm of that compiler.
#pragma GCC diagnostic ignored "-Wrestrict"

namespace model {

namespace {

constexpr uint8_t kTwoByteOpcode = 0x0F;

bool is_prefix(uint8_t byte) {
    switch (byte) {
    case 0x26: // ES:, CS:, SS:, DS:
    case 0x2E:
    case 0x36:
    case 0x3E:
    case 0x64: // FS:, GS:, operand size, address size
    case 0x65:
    case 0x66:
    case 0x67:
    case 0xF0: // LOCK, REPNE, REP
    case 0xF2:
    case 0xF3:
        return true;
    default:
        return false;
    }
}

bool prefix_from_386(uint8_t byte) {
    return byte >= 0x64 && byte <= 0x67;
}

// PUSHA, POPA, BOUND, PUSH imm, IMUL imm, INS, OUTS, shifts by imm8, ENTER, LEAVE.
bool opcode_from_186(uint8_t byte) {
    return (byte >= 0x60 && byte <= 0x62) || (byte >= 0x68 && byte <= 0x6F) || byte == 0xC0 ||
           byte == 0xC1 || byte == 0xC8 || byte == 0xC9;
}

// The 80286's two-byte opcodes: its protection instructions (SMSW among them) and CLTS.
bool two_byte_on_286(uint8_t second) {
    return second <= 0x03 || second == 0x06;
}

const char* cpu_name(Cpu cpu) {
    return cpu == Cpu::k8086 ? "8086" : "80286";
}

} // namespace

size_t opcode_offset(std::span<const uint8_t> instruction) {
    size_t at = 0;
    while (at < instruction.size() && is_prefix(instruction[at]))
        ++at;
    return at;
}

std::optional<std::string> lacked_by(Cpu cpu, std::span<const uint8_t> instruction) {
    if (cpu == Cpu::k386) return std::nullopt;
    const size_t at = opcode_offset(instruction);
    for (size_t i = 0; i < at; ++i)
        if (prefix_from_386(instruction[i]))
            return "prefix " + hex(instruction[i], 2) + "h, which the " + cpu_name(cpu) + " lacks";
    const uint8_t opcode = at < instruction.size() ? instruction[at] : 0;
    const uint8_t second = at + 1 < instruction.size() ? instruction[at + 1] : 0;
    const bool lacking =
        (cpu == Cpu::k8086 && (opcode == kTwoByteOpcode || opcode_from_186(opcode))) ||
        (cpu == Cpu::k286 && opcode == kTwoByteOpcode && !two_byte_on_286(second));
    if (!lacking) return std::nullopt;
    return "instruction " + hex(opcode, 2) +
           (opcode == kTwoByteOpcode ? " " + hex(second, 2) : "") + "h, which the " +
           cpu_name(cpu) + " lacks";
}

} // namespace model
