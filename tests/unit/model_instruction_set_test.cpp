// What each modelled CPU lacks, read from an instruction's bytes: no CPU core involved.
#include "model/instruction_set.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using model::Cpu;

// Each case hands over raw bytes and compares the whole answer, so the wording of the message is
// part of what is tested.
TEST(InstructionSet, LackedBy_TheInstructionsEachCpuLacks) {
    struct Case {
        const char* name;
        Cpu cpu;
        std::vector<uint8_t> bytes;
        // No value means that the CPU has the instruction.
        std::optional<std::string> lacked;
    };
    // Prefixes are judged before the opcode: 66 90 on the 8086 is reported for its prefix, though
    // NOP itself exists there. A prefix the CPU has is stepped over, so 26 60 names 60h and 26 64
    // 90 names 64h. After 0F the second byte decides and both are named. That is why 06h alone
    // passes on the 8086 as PUSH ES, while 0F 01 is refused there and accepted on the 80286.
    const Case cases[] = {
        {"NOP on the 8086", Cpu::k8086, {0x90}, std::nullopt},
        {"REP MOVSB on the 8086", Cpu::k8086, {0xF3, 0xA4}, std::nullopt},
        {"ES: with MOV on the 8086", Cpu::k8086, {0x26, 0x8B, 0x07}, std::nullopt},
        {"operand size on the 8086", Cpu::k8086, {0x66, 0x90}, "prefix 66h, which the 8086 lacks"},
        {"FS: after ES: on the 80286",
         Cpu::k286,
         {0x26, 0x64, 0x90},
         "prefix 64h, which the 80286 lacks"},
        {"address size on the 80286",
         Cpu::k286,
         {0x67, 0x8B, 0x07},
         "prefix 67h, which the 80286 lacks"},
        {"PUSHA on the 8086", Cpu::k8086, {0x60}, "instruction 60h, which the 8086 lacks"},
        {"PUSHA after ES: on the 8086",
         Cpu::k8086,
         {0x26, 0x60},
         "instruction 60h, which the 8086 lacks"},
        {"BOUND on the 8086", Cpu::k8086, {0x62, 0x07}, "instruction 62h, which the 8086 lacks"},
        {"PUSH imm on the 8086",
         Cpu::k8086,
         {0x68, 0x34, 0x12},
         "instruction 68h, which the 8086 lacks"},
        {"OUTSW on the 8086", Cpu::k8086, {0x6F}, "instruction 6Fh, which the 8086 lacks"},
        {"shift by imm8 on the 8086",
         Cpu::k8086,
         {0xC1, 0xE0, 0x04},
         "instruction C1h, which the 8086 lacks"},
        {"LEAVE on the 8086", Cpu::k8086, {0xC9}, "instruction C9h, which the 8086 lacks"},
        {"PUSH ES (06h) on the 8086", Cpu::k8086, {0x06}, std::nullopt},
        {"SMSW on the 8086",
         Cpu::k8086,
         {0x0F, 0x01, 0xE0},
         "instruction 0F 01h, which the 8086 lacks"},
        {"PUSHA on the 80286", Cpu::k286, {0x60}, std::nullopt},
        {"LEAVE on the 80286", Cpu::k286, {0xC9}, std::nullopt},
        {"SMSW on the 80286", Cpu::k286, {0x0F, 0x01, 0xE0}, std::nullopt},
        {"LAR on the 80286", Cpu::k286, {0x0F, 0x02, 0xC0}, std::nullopt},
        {"LSL on the 80286", Cpu::k286, {0x0F, 0x03, 0xC0}, std::nullopt},
        {"CLTS on the 80286", Cpu::k286, {0x0F, 0x06}, std::nullopt},
        {"MOV from CR0 on the 80286",
         Cpu::k286,
         {0x0F, 0x20, 0xC0},
         "instruction 0F 20h, which the 80286 lacks"},
        {"MOVZX on the 80286",
         Cpu::k286,
         {0x0F, 0xB6, 0xC0},
         "instruction 0F B6h, which the 80286 lacks"},
        {"MOV from CR0 with a prefix on the 386",
         Cpu::k386,
         {0x66, 0x0F, 0x20, 0xC0},
         std::nullopt},
        {"MOVZX on the 386", Cpu::k386, {0x0F, 0xB6, 0xC0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model::lacked_by(c.cpu, c.bytes), c.lacked);
    }
}

// The offset is the index of the first byte that is not a prefix, whichever CPU is meant, since
// none is passed in.
TEST(InstructionSet, OpcodeOffset_PastEveryPrefix) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t offset;
    };
    // F0 F3 66 67 90 has four prefixes, so the opcode is at index 4. When the bytes are all
    // prefixes, the offset equals their count: 26 3E gives 2, one past the end, so a caller must
    // compare it with the size before reading an opcode there.
    const Case cases[] = {
        {"none", {0xF4}, 0},
        {"segment", {0x2E, 0xF4}, 1},
        {"lock, rep and sizes", {0xF0, 0xF3, 0x66, 0x67, 0x90}, 4},
        {"only prefixes", {0x26, 0x3E}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(model::opcode_offset(c.bytes), c.offset);
    }
}

} // namespace
