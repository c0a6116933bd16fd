// The CPU core: how runs end, what reaches the program after an interrupt, stray writes and the
// FLAGS image older CPUs store.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/loader.h"
#include "model/machine.h"

namespace {

using Code = std::vector<uint8_t>;

struct EndingCase {
    const char* name;
    Code code;
    std::function<void(model::MachineConfig&)> configure;
    model::Ending ending;
    uint8_t exit_status;
};

class CpuEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(CpuEnding, RunProgram_EndsAsTheCodeDoes) {
    const EndingCase& test = GetParam();
    model::MachineConfig config;
    config.instruction_limit = 100'000;
    if (test.configure) test.configure(config);
    model::Machine machine(config);

    const model::RunResult result = model::run_program(machine, test.code, "");

    EXPECT_EQ(result.ending, test.ending) << result.message;
    EXPECT_EQ(result.exit_status, test.exit_status);
    EXPECT_EQ(result.message.empty(),
              test.ending == model::Ending::kExit || test.ending == model::Ending::kInt20);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, CpuEnding,
    testing::Values(
        // mov ax,4C2Ah; int 21h
        EndingCase{"Exit", {0xB8, 0x2A, 0x4C, 0xCD, 0x21}, nullptr, model::Ending::kExit, 0x2A},
        EndingCase{"Int20", {0xCD, 0x20}, nullptr, model::Ending::kInt20, 0},
        // A RET from a .COM lands on the INT 20h at PSP:0.
        EndingCase{"ReturnToPsp", {0xC3}, nullptr, model::Ending::kInt20, 0},
        // DOS 1 has no 4Ch: its start code asks the version, sees AL = 0 and uses int 20h.
        EndingCase{"Dos1",
                   {0xB4, 0x30, 0xCD, 0x21, 0x3C, 0x00, 0x75, 0x02, 0xCD, 0x20, 0xB8, 0x01, 0x4C,
                    0xCD, 0x21},
                   [](model::MachineConfig& c) { c.dos_major = 1; },
                   model::Ending::kInt20,
                   0},
        EndingCase{"EndlessLoop", {0xEB, 0xFE}, nullptr, model::Ending::kHang, 0},
        EndingCase{"InvalidInstruction", {0x0F, 0xFF}, nullptr, model::Ending::kFault, 0},
        // xor ax,ax; div al
        EndingCase{
            "DivideError", {0x31, 0xC0, 0xF6, 0xF0, 0xCD, 0x20}, nullptr, model::Ending::kFault, 0},
        // xor ax,ax; int 33h; int 20h with nothing behind vector 33h
        EndingCase{"NullMouseVector",
                   {0x31, 0xC0, 0xCD, 0x33, 0xCD, 0x20},
                   [](model::MachineConfig& c) { c.mouse_vector_null = true; },
                   model::Ending::kFault,
                   0}),
    [](const testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

TEST(Cpu, Interrupt_HandlerChangesReachTheProgram) {
    model::Machine machine;
    std::vector<model::Registers> calls;
    machine.install_handler(0x21, [&](model::Registers& regs) {
        calls.push_back(regs);
        if (calls.size() == 1) {
            regs.ds = 0x1234;
            regs.flags |= model::kCarryFlag;
        } else {
            machine.terminate(0);
        }
    });
    // int 21h; mov bx,ds; sbb cx,cx; int 21h
    const Code code = {0xCD, 0x21, 0x8C, 0xDB, 0x19, 0xC9, 0xCD, 0x21};

    const model::RunResult result = model::run_program(machine, code, "");

    ASSERT_EQ(result.ending, model::Ending::kExit) << result.message;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].ip, 0x102);
    EXPECT_EQ(calls[1].ip, 0x108);
    EXPECT_EQ(calls[1].bx, 0x1234);
    EXPECT_EQ(calls[1].cx, 0xFFFF);
}

TEST(Cpu, Write_OutsideTheBlockIsStrayUnlessAllowed) {
    // mov byte [0200h],1 (inside the PSP's block); xor ax,ax; mov es,ax;
    // mov word es:[0400h],1 (BIOS data area); int 20h
    const Code code = {0xC6, 0x06, 0x00, 0x02, 0x01, 0x31, 0xC0, 0x8E, 0xC0,
                       0x26, 0xC7, 0x06, 0x00, 0x04, 0x01, 0x00, 0xCD, 0x20};
    model::Machine strict;
    model::Machine lenient;
    lenient.allow_writes(0x400, 0x402);

    ASSERT_EQ(model::run_program(strict, code, "").ending, model::Ending::kInt20);
    ASSERT_EQ(model::run_program(lenient, code, "").ending, model::Ending::kInt20);

    ASSERT_EQ(strict.records().stray_writes.size(), 1u);
    EXPECT_EQ(strict.records().stray_writes[0].address, 0x400u);
    EXPECT_EQ(strict.records().stray_writes[0].size, 2u);
    EXPECT_TRUE(lenient.records().stray_writes.empty());
}

struct FlagsCase {
    model::Cpu cpu;
    uint8_t high_nibble;
};

class CpuFlags : public testing::TestWithParam<FlagsCase> {};

// The classic 386 test: try to set FLAGS bits 12-15 and read back what sticks.
TEST_P(CpuFlags, Pushf_StoresTheBitsOfTheConfiguredCpu) {
    model::MachineConfig config;
    config.cpu = GetParam().cpu;
    model::Machine machine(config);
    // pushf; pop ax; or ah,F0h; push ax; popf; pushf; pop ax; and ah,F0h; mov al,ah;
    // mov ah,4Ch; int 21h
    const Code code = {0x9C, 0x58, 0x80, 0xCC, 0xF0, 0x50, 0x9D, 0x9C, 0x58,
                       0x80, 0xE4, 0xF0, 0x88, 0xE0, 0xB4, 0x4C, 0xCD, 0x21};

    const model::RunResult result = model::run_program(machine, code, "");

    ASSERT_EQ(result.ending, model::Ending::kExit) << result.message;
    EXPECT_EQ(result.exit_status, GetParam().high_nibble);
}

INSTANTIATE_TEST_SUITE_P(Cpus, CpuFlags,
                         testing::Values(FlagsCase{model::Cpu::k8086, 0xF0},
                                         FlagsCase{model::Cpu::k286, 0x00},
                                         FlagsCase{model::Cpu::k386, 0x70}));

} // namespace
