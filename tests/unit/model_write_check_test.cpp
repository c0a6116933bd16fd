// Where a program may write: its own block and, for DIRMARK, its parent's environment block up
// to its size after the last resize request and the owner word of that block's header.
#include <gtest/gtest.h>

#include <string>

#include "model/arena.h"
#include "model/loader.h"
#include "model/machine.h"
#include "tests/case_name.h"

namespace {

// Offsets count from the program block's first byte, from the first byte past it, from the
// environment block's first byte or from its header's, or from the first byte of a range a test
// allowed.
enum class Base { kProgramBlock, kProgramEnd, kEnvironment, kEnvironmentHeader, kAllowedRange };

// A test's allowed range: 16 bytes low in memory, which nothing else lets a program write.
constexpr uint32_t kAllowedRange = 0x0600;
constexpr uint32_t kAllowedBytes = 16;

struct WriteCase {
    const char* name;
    Base base;
    int32_t offset;
    uint32_t size;
    bool allowed;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteCheck : public testing::TestWithParam<WriteCase> {};

// The default machine: the interpreter's environment of 256 bytes (16 paragraphs) right after its
// block, and the program loaded above them; and the test's own allowed range.
TEST_P(WriteCheck, NoteProgramWrite_KeepsOnlyWritesOutsideTheAllowedMemory) {
    const WriteCase& test = GetParam();
    model::MachineConfig config;
    config.writes_parent_environment = true;
    model::Machine machine(config);
    model::load_program(machine, {0xc3}, "");
    machine.memory().allow_writes(kAllowedRange, kAllowedRange + kAllowedBytes);
    const uint16_t environment = machine.dos().parent_environment();
    const uint32_t program_bytes =
        model::read_block(machine.memory(), uint16_t(machine.dos().program_psp() - 1)).paragraphs *
        16u;
    const uint32_t bases[] = {model::linear(machine.dos().program_psp(), 0),
                              model::linear(machine.dos().program_psp(), 0) + program_bytes,
                              model::linear(environment, 0),
                              model::linear(uint16_t(environment - 1), 0), kAllowedRange};
    const uint32_t at = bases[int(test.base)] + uint32_t(test.offset);

    machine.memory().note_program_write(at, test.size);

    EXPECT_EQ(machine.records().stray_writes.empty(), test.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, WriteCheck,
    testing::Values(WriteCase{"ProgramFirstByte", Base::kProgramBlock, 0, 1, true},
                    WriteCase{"ProgramLastByte", Base::kProgramEnd, -1, 1, true},
                    WriteCase{"ProgramWordStraddlingEnd", Base::kProgramEnd, -1, 2, false},
                    WriteCase{"ProgramNextHeader", Base::kProgramEnd, 0, 1, false},
                    WriteCase{"ProgramOwnHeader", Base::kProgramBlock, -15, 2, false},
                    WriteCase{"EnvironmentFirstByte", Base::kEnvironment, 0, 1, true},
                    WriteCase{"EnvironmentLastByte", Base::kEnvironment, 255, 1, true},
                    WriteCase{"EnvironmentWordStraddlingEnd", Base::kEnvironment, 255, 2, false},
                    WriteCase{"EnvironmentNextHeader", Base::kEnvironment, 256, 1, false},
                    WriteCase{"HeaderSignature", Base::kEnvironmentHeader, 0, 1, false},
                    WriteCase{"HeaderOwnerWord", Base::kEnvironmentHeader, 1, 2, true},
                    WriteCase{"HeaderOwnerHighByte", Base::kEnvironmentHeader, 2, 1, true},
                    WriteCase{"HeaderSizeWord", Base::kEnvironmentHeader, 3, 2, false},
                    WriteCase{"HeaderOwnerAndSize", Base::kEnvironmentHeader, 2, 2, false},
                    WriteCase{"AllowedFirstByte", Base::kAllowedRange, 0, 1, true},
                    WriteCase{"AllowedLastWord", Base::kAllowedRange, kAllowedBytes - 2, 2, true},
                    WriteCase{"AllowedWordStraddlingEnd", Base::kAllowedRange, kAllowedBytes - 1, 2,
                              false},
                    WriteCase{"AllowedByteBefore", Base::kAllowedRange, -1, 1, false}),
    CaseName());

TEST(WriteCheckEnvironment, OnlyForAProgramThatEditsItsParentsBlock) {
    model::Machine machine;
    model::load_program(machine, {0xc3}, "");
    machine.memory().note_program_write(model::linear(machine.dos().parent_environment(), 0), 1);
    EXPECT_EQ(machine.records().stray_writes.size(), 1u);
}

// The allowed size follows the block through resize requests, up to FFF0h bytes.
TEST(WriteCheckEnvironment, SizeAfterTheLastResizeRequest) {
    struct Case {
        const char* name;
        uint16_t request;
        uint32_t last_allowed; // offset of the last byte that may be written
    };
    const Case cases[] = {
        {"shrunk to 2 paragraphs", 2, 0x1F},
        {"grown to 2000h paragraphs", 0x2000, 0xFFEF},
        {"refused, grown to the largest", 0xFFFF, 0xFFEF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::MachineConfig config;
        config.writes_parent_environment = true;
        model::Machine machine(config); // nothing loaded: the environment has free memory after it
        const uint16_t environment = machine.dos().parent_environment();
        model::Registers regs{};
        regs.ax = 0x4A00;
        regs.bx = c.request;
        regs.es = environment;
        machine.issue_without_cpu(0x21, regs);
        const uint32_t base = model::linear(environment, 0);

        machine.memory().note_program_write(base + c.last_allowed, 1);
        EXPECT_TRUE(machine.records().stray_writes.empty()) << "last byte";
        machine.memory().note_program_write(base + c.last_allowed + 1, 1);
        EXPECT_EQ(machine.records().stray_writes.size(), 1u) << "one byte beyond";
    }
}

} // namespace
