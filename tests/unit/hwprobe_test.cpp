// The probe's main routine: the selector, the six codes and the dispatch.
#include "hwprobe/hwprobe.h"

#include <gtest/gtest.h>

#include <utility>

#include "host_machine.h"
#include "platform/services.h"
#include "tests/case_name.h"
#include "tests/hwprobe_cases.h"

namespace {

using hwprobe_cases::Card;
using hwprobe_cases::MachineCase;
using hwprobe_cases::Selector;

// Runs the main routine with the command tail that `host` gave its program.
int16_t run_on(const HostMachine&) {
    // run() takes no machine: it works on the one HostMachine's constructor attached to the
    // backend, so a host must be constructed before this call.
    return hwprobe::run();
}

class HwprobeSelector : public testing::TestWithParam<Selector> {};

TEST_P(HwprobeSelector, SelectorOf_FirstCharacterOfFirstArgument) {
    // The host has to come first: CommandLine is given no argument, so the tail can reach it only
    // through the machine already attached.
    HostMachine host{{}, GetParam().tail};
    platform::CommandLine command_line;
    EXPECT_EQ(hwprobe::selector_of(command_line), GetParam().selector);
}

TEST_P(HwprobeSelector, Run_ExitStatusAndScreen) {
    const Selector& c = GetParam();
    HostMachine host{{}, c.tail};
    EXPECT_EQ(run_on(host), c.status);
    // Each row expects exactly one mouse reset, whatever its exit status or screen flag.
    EXPECT_EQ(host.machine.records().mouse_resets, 1u);
    // Only whether anything reached standard output is compared with the row's screen flag, not
    // the text itself.
    EXPECT_EQ(host.machine.output(1).empty(), !c.screen);
    EXPECT_TRUE(host.machine.output(2).empty());
    EXPECT_TRUE(host.machine.records().stray_writes.empty());
}

INSTANTIATE_TEST_SUITE_P(Tails, HwprobeSelector, testing::ValuesIn(hwprobe_cases::kSelectors),
                         CaseName());

class HwprobeMachine : public testing::TestWithParam<MachineCase> {};

TEST_P(HwprobeMachine, Run_CodeFollowsTheMachine) {
    HostMachine host{GetParam().config(), GetParam().tail};
    EXPECT_EQ(run_on(host), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Machines, HwprobeMachine, testing::ValuesIn(hwprobe_cases::kMachines),
                         CaseName());

class HwprobeCard : public testing::TestWithParam<Card> {};

TEST_P(HwprobeCard, Run_VideoCodes) {
    const Card& c = GetParam();
    model::MachineConfig config;
    config.video = c.card;
    for (const auto& [tail, code] :
         {std::pair{" a", c.adapter_code}, std::pair{" d", c.display_code},
          std::pair{" v", c.video_memory_code}}) {
        // The tail is fixed at construction, so each selector runs on a fresh machine with the
        // same card. The destructor ends each pass by checking that no fault was recorded.
        HostMachine host{config, tail};
        EXPECT_EQ(run_on(host), code) << "selector" << tail;
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, HwprobeCard, testing::ValuesIn(hwprobe_cases::kCards), CaseName());

} // namespace
