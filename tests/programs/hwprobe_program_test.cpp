// HWPROBE.COM itself, on the modelled machines.
#include "program_run.h"
#include "tests/case_name.h"
#include "tests/golden_screen.h"
#include "tests/hwprobe_cases.h"

namespace {

// Starts from the default machine and lets `change` alter only what a case is about.
model::MachineConfig machine_with(const std::function<void(model::MachineConfig&)>& change) {
    model::MachineConfig config;
    change(config);
    return config;
}

// Runs HWPROBE.COM and checks that it ended through function 4Ch, cleanly.
std::unique_ptr<ProgramRun> hwprobe(std::string_view tail, model::MachineConfig config = {}) {
    auto run = run_program("HWPROBE.COM", tail, std::move(config));
    const std::string what = "HWPROBE.COM" + printable(tail);
    // A test may call this helper several times, so failures raised inside it carry the tail; the
    // trace ends when the helper returns.
    SCOPED_TRACE(what);
    expect_clean(*run, what);
    EXPECT_EQ(run->result.ending, model::Ending::kExit);
    EXPECT_TRUE(run->err().empty());
    // One reset, whatever the tail asks for, when the machine has a mouse, and none without: a
    // second reset and a skipped one both fail.
    EXPECT_EQ(run->machine.records().mouse_resets, run->machine.config().mouse ? 1u : 0u);
    return run;
}

class HwprobeProgramCard : public testing::TestWithParam<hwprobe_cases::Card> {};

TEST_P(HwprobeProgramCard, VideoCodes) {
    const hwprobe_cases::Card& c = GetParam();
    // The helper takes its config by value, so the three runs below each start on a fresh machine
    // with the same card.
    const auto config = machine_with([&](auto& m) { m.video = c.card; });
    EXPECT_EQ(hwprobe(" a", config)->result.exit_status, c.adapter_code);
    EXPECT_EQ(hwprobe(" d", config)->result.exit_status, c.display_code);
    EXPECT_EQ(hwprobe(" v", config)->result.exit_status, c.video_memory_code);
}

INSTANTIATE_TEST_SUITE_P(Cards, HwprobeProgramCard, testing::ValuesIn(hwprobe_cases::kCards),
                         CaseName());

class HwprobeProgramMachine : public testing::TestWithParam<hwprobe_cases::MachineCase> {};

TEST_P(HwprobeProgramMachine, CodeFollowsTheMachine) {
    const auto run = hwprobe(GetParam().tail, GetParam().config());
    EXPECT_EQ(run->result.exit_status, GetParam().status);
    EXPECT_TRUE(run->out().empty());
}

INSTANTIATE_TEST_SUITE_P(Machines, HwprobeProgramMachine,
                         testing::ValuesIn(hwprobe_cases::kMachines), CaseName());

class HwprobeProgramSelector : public testing::TestWithParam<hwprobe_cases::Selector> {};

TEST_P(HwprobeProgramSelector, ExitStatusAndScreen) {
    const auto run = hwprobe(GetParam().tail);
    EXPECT_EQ(run->result.exit_status, GetParam().status);
    EXPECT_EQ(run->out().empty(), !GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(Tails, HwprobeProgramSelector,
                         testing::ValuesIn(hwprobe_cases::kSelectors), CaseName());

TEST(HwprobeProgram, Screen_TextStreamBytes) {
    // The text is returned by value, so it outlives the run, which is destroyed at the end of this
    // statement.
    const std::string screen = hwprobe(" ?")->out();
    EXPECT_EQ(screen, golden_screen("hwprobe_vga_color.txt"));
    EXPECT_EQ(screen.substr(0, 2), "\r\n");
    for (size_t at = screen.find('\n'); at != std::string::npos; at = screen.find('\n', at + 1)) {
        // Guards the `at - 1` below: a line feed at position 0 would have no character in front of
        // it, and the index would wrap.
        ASSERT_GT(at, 0u);
        EXPECT_EQ(screen[at - 1], '\r') << "line feed at " << at;
    }
    EXPECT_EQ(hwprobe("")->out(), screen);
}

// A write that fails changes nothing: the program ends with the adapter code all the same.
TEST(HwprobeProgram, Screen_FailingWrite) {
    const auto run = hwprobe(" ?", machine_with([](auto& m) { m.failing_handles = {1}; }));
    EXPECT_EQ(run->result.exit_status, 4);
    EXPECT_TRUE(run->out().empty());
}

// The tail shares its bytes with the default disk transfer area: a service that uses that area
// before the tail is read leaves another selector there.
TEST(HwprobeProgram, CommandLine_ReadBeforeTheFirstInterrupt) {
    const auto run =
        run_program("HWPROBE.COM", " m", {}, [](model::Machine& machine, model::Registers& start) {
            // At the start DS names the PSP, and its value is copied for the handler, which runs
            // later.
            machine.install_handler(0x10, [&machine, psp = start.ds](model::Registers&) {
                // Offset 80h holds the tail's length byte, then the text and a carriage return: 2,
                // a space, x and CR replace the loaded tail.
                machine.memory().write_bytes(model::linear(psp, 0x80), "\x02 x\r");
            });
        });
    expect_clean(*run, "tail overwritten");
    // 1 answers the m the program was loaded with, not the x written over it.
    EXPECT_EQ(run->result.exit_status, 1);
}

} // namespace
