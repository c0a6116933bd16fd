// Interrupt dispatch: the model's services behind their vectors, the program's own handlers in
// front of them, and calls of services the model does not provide.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/loader.h"
#include "model/machine.h"
#include "tests/case_name.h"

namespace {

using Code = std::vector<uint8_t>;

// Each case runs the program assembled from tests/unit/code/NAME.S, which ends with its exit
// status in AL.
struct PathCase {
    const char* name;
    bool writes_vector_table;
    uint8_t exit_status;
};

void PrintTo(const PathCase& test, std::ostream* out) {
    *out << test.name;
}

class InterruptPath : public testing::TestWithParam<PathCase> {};

// INT 10h AX=1A00h answers AL = 1Ah on the VGA; the program's own handler answers 63h.
TEST_P(InterruptPath, RunProgram_TheHandlerTheVectorNamesAnswers) {
    const PathCase& test = GetParam();
    model::Machine machine;
    if (test.writes_vector_table) machine.memory().allow_writes(0x40, 0x44);

    const Code code =
        model::read_program_file(std::string(TEST_CODE_DIR) + "/" + test.name + ".COM");
    const model::RunResult result = model::run_program(machine, code, "");

    ASSERT_EQ(result.ending, model::Ending::kExit) << result.message;
    EXPECT_EQ(result.exit_status, test.exit_status);
    EXPECT_TRUE(machine.records().stray_writes.empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, InterruptPath,
                         testing::Values(PathCase{"BuiltInService", false, 0x1A},
                                         PathCase{"HandlerSetThroughDos", false, 0x63},
                                         PathCase{"HandlerWrittenIntoTheTable", true, 0x63},
                                         PathCase{"HandlerChainsThroughCall", false, 0x1B},
                                         PathCase{"HandlerChainsThroughJump", false, 0x1A},
                                         PathCase{"HandlerChainsAndKeepsTheFlags", false, 0xFF},
                                         PathCase{"SuccessClearsCarry", false, 0x00},
                                         PathCase{"FailureSetsCarry", false, 0xFF}),
                         CaseName());

struct AnswerCase {
    const char* name;
    std::function<void(model::MachineConfig&)> configure;
    uint8_t number;
    uint16_t ax;
    uint16_t ax_after;
    const char* fault; // a part of the fault message, "" for an answer
};

void PrintTo(const AnswerCase& test, std::ostream* out) {
    *out << test.name;
}

class InterruptAnswer : public testing::TestWithParam<AnswerCase> {};

// What the model answers is an answer, even "nothing"; what it lacks ends the run.
TEST_P(InterruptAnswer, Interrupt_AnswersOrFaults) {
    const AnswerCase& test = GetParam();
    model::MachineConfig config;
    if (test.configure) test.configure(config);
    model::Machine machine(config);
    model::Registers regs{};
    regs.ax = test.ax;
    regs.bx = 0x0010; // BL = 10h: an EGA information request for AH = 12h

    machine.issue_without_cpu(test.number, regs);

    EXPECT_EQ(regs.ax, test.ax_after);
    const std::string& fault = machine.records().fault;
    if (*test.fault == '\0')
        EXPECT_EQ(fault, "");
    else
        EXPECT_NE(fault.find(test.fault), std::string::npos)
            << "fault \"" << fault << "\" lacks \"" << test.fault << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, InterruptAnswer,
    testing::Values(
        AnswerCase{"Dos1LacksTheFunction", [](model::MachineConfig& c) { c.dos_major = 1; }, 0x21,
                   0x30FF, 0x3000, ""},
        AnswerCase{"NoDisplayCombination",
                   [](model::MachineConfig& c) { c.video = model::VideoCard::kCga; }, 0x10, 0x1A00,
                   0x1A00, ""},
        AnswerCase{"NoEgaInformation",
                   [](model::MachineConfig& c) { c.video = model::VideoCard::kCga; }, 0x10, 0x1200,
                   0x1200, ""},
        AnswerCase{"NoMouseDriverReset", [](model::MachineConfig& c) { c.mouse = false; }, 0x33,
                   0x0000, 0x0000, ""},
        AnswerCase{"NoMouseDriverOtherFunction", [](model::MachineConfig& c) { c.mouse = false; },
                   0x33, 0x0003, 0x0003, ""},
        AnswerCase{"UnknownDosFunction", nullptr, 0x21, 0x5700, 0x5700,
                   "no such service: INT 21h AX=5700h"},
        // DOS 1 lacks 57h too, but a function without a row is the model's lack, not DOS's.
        AnswerCase{"UnknownDosFunctionOnDos1", [](model::MachineConfig& c) { c.dos_major = 1; },
                   0x21, 0x5700, 0x5700, "no such service: INT 21h AX=5700h"},
        AnswerCase{"UnknownVideoFunction", nullptr, 0x10, 0x0E41, 0x0E41,
                   "no such service: INT 10h AX=0E41h"},
        AnswerCase{"UnknownMouseFunction", nullptr, 0x33, 0x0003, 0x0003,
                   "no such service: INT 33h AX=0003h"},
        AnswerCase{"UnknownInterrupt", nullptr, 0x60, 0x0000, 0x0000,
                   "no such service: INT 60h AX=0000h"}),
    CaseName());

TEST(Interrupt, Unknown_ExpectedByTheTestIsOnlyRecorded) {
    model::Machine machine;
    machine.expect_unknown_services();
    model::Registers regs{};
    regs.ax = 0x5700;

    machine.issue_without_cpu(0x21, regs);

    EXPECT_EQ(machine.records().fault, "");
    ASSERT_EQ(machine.records().unknown_services.size(), 1u);
    EXPECT_EQ(machine.records().unknown_services[0].number, 0x21);
    EXPECT_EQ(machine.records().unknown_services[0].ax, 0x5700);
}

// Without a CPU only the model's own service can answer.
TEST(Interrupt, Interrupt_VectorOffTheServiceNeedsACpu) {
    model::Machine machine;
    machine.memory().set_vector(0x10, {0x1234, 0x0000});
    model::Registers regs{};
    regs.ax = 0x1A00;

    machine.issue_without_cpu(0x10, regs);

    EXPECT_EQ(regs.ax, 0x1A00);
    EXPECT_NE(machine.records().fault.find("INT 10h through vector 1234:0000"), std::string::npos)
        << machine.records().fault;
}

} // namespace
