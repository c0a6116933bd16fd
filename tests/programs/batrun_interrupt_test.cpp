// BATRUN.EXE under a timer that interrupts before every instruction while IF is set: EXEC comes
// back on a stack of DOS's, and between any two instructions that follow, the interrupt's frame
// lands where SS:SP point. batrun must get its own stack back without an instruction in between
// at which SS and SP are a stack of neither.
#include "model/arena.h"
#include "model/layout.h"
#include "program_run.h"
#include "tests/case_name.h"

namespace {

struct ExecCase {
    const char* name;
    uint16_t exec_error; // 0: the child runs
    bool records_failure;
};

const ExecCase kExecCases[] = {
    {"ChildRuns", 0, false},
    {"FileNotFound", 2, true},
    {"NotEnoughMemory", 8, true},
    {"LargestCode", 0xFFFF, true},
};

void PrintTo(const ExecCase& c, std::ostream* os) {
    *os << c.name;
}

class BatrunTimer : public testing::TestWithParam<ExecCase> {};

TEST_P(BatrunTimer, Exec_NoStrayWriteWhateverInstructionTheTimerComesBefore) {
    const ExecCase& c = GetParam();
    model::MachineConfig config;
    config.timer_every_instruction = true;
    config.exec_error = c.exec_error;

    const auto run = run_program("BATRUN.EXE", " y:command.com batchfile.name", config);

    expect_clean(*run, c.name);
    EXPECT_EQ(run->result.ending, model::Ending::kExit) << c.name;
    EXPECT_EQ(run->result.exit_status, uint8_t(c.exec_error)) << c.name;
    EXPECT_EQ(run->err().empty(), !c.records_failure) << c.name;
    EXPECT_EQ(run->machine.records().exec_requests.size(), 1u) << c.name;

    // The timer came while batrun was still on DOS's stack after EXEC: the frame's CS there is
    // batrun's, so the window its return from EXEC leaves was tried.
    const model::Machine& machine = run->machine;
    const uint16_t frame_cs = machine.read_word(
        model::linear(model::kExecReturnStackSegment, model::kExecReturnStackPointer - 4));
    const uint16_t psp = machine.program_psp();
    const uint16_t paragraphs = model::read_block(machine.memory(), uint16_t(psp - 1)).paragraphs;
    EXPECT_GE(frame_cs, psp) << c.name << ": no interrupt on the stack EXEC returned with";
    EXPECT_LT(frame_cs, psp + paragraphs)
        << c.name << ": no interrupt on the stack EXEC returned with";
}

INSTANTIATE_TEST_SUITE_P(Loads, BatrunTimer, testing::ValuesIn(kExecCases), CaseName());

} // namespace
