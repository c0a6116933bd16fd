// The video configuration as the detection finds it on each modelled card.
#include "hwprobe/video.h"

#include <gtest/gtest.h>

#include "host_machine.h"
#include "tests/case_name.h"
#include "tests/hwprobe_cases.h"

namespace {

using model::VideoCard;
namespace adapter = hwprobe::adapter;
namespace monitor = hwprobe::monitor;

// Builds a modelled PC with a chosen video card, asks query_video_config what it finds and
// compares the answer with the expected flags and memory size. One parameterized test takes its
// cards and expectations from kCards; the two others install an int 10h handler of their own, so
// that they decide what the BIOS answers. The query takes no machine as an argument, so each test
// constructs its HostMachine before calling it.
class QueryVideoConfigPerCard : public testing::TestWithParam<hwprobe_cases::Card> {};

TEST_P(QueryVideoConfigPerCard, FindsTheCard) {
    const hwprobe_cases::Card& c = GetParam();
    model::MachineConfig config;
    config.video = c.card;
    HostMachine host{config};
    const hwprobe::VideoConfig video = hwprobe::query_video_config();
    EXPECT_EQ(video.adapter_flags, c.adapter_flags);
    EXPECT_EQ(video.monitor_flags, c.monitor_flags);
    EXPECT_EQ(video.video_memory_kb, c.video_memory_kb);
}

INSTANTIATE_TEST_SUITE_P(Cards, QueryVideoConfigPerCard, testing::ValuesIn(hwprobe_cases::kCards),
                         CaseName());

// The EGA BIOS's answers drive the result: its memory code and its switch settings.
TEST(QueryVideoConfig, EgaMemoryAndSwitches) {
    struct Case {
        uint8_t mono, memory, switches;
        uint16_t monitor_flags, video_memory_kb;
    };
    // Memory codes stand for 64 KB steps: code 0 expects 64, code 3 expects 256. Switches 0x09
    // occur twice at 256 KB, as enhanced color with mono 0 and as mono with mono 1, so the mono
    // answer outweighs the switches.
    const Case cases[] = {
        {0, 0, 0x00, monitor::kColor, 64},          {0, 1, 0x07, monitor::kColor, 128},
        {0, 2, 0x02, monitor::kEnhancedColor, 192}, {0, 3, 0x09, monitor::kEnhancedColor, 256},
        {0, 3, 0x04, monitor::kMono, 256},          {0, 3, 0x0b, monitor::kMono, 256},
        {1, 3, 0x09, monitor::kMono, 256},          {0, 3, 0xf6, monitor::kColor, 256},
    };
    for (const Case& c : cases) {
        model::MachineConfig config;
        config.video = VideoCard::kEgaColor;
        HostMachine host{config};
        host.machine.install_handler(0x10, [&c](model::Registers& regs) {
            // BL alone picks the subfunction, so BH is masked off: BX of 0x0010 and 0xff10 both
            // match.
            if (regs.ax == 0x1200 && (regs.bx & 0xff) == 0x10) {
                regs.bx = uint16_t(c.mono << 8 | c.memory);
                regs.cx = c.switches;
            }
        });
        const hwprobe::VideoConfig video = hwprobe::query_video_config();
        EXPECT_EQ(video.adapter_flags, adapter::kEga);
        EXPECT_EQ(video.monitor_flags, c.monitor_flags) << "switches " << int(c.switches);
        EXPECT_EQ(video.video_memory_kb, c.video_memory_kb) << "memory code " << int(c.memory);
    }
}

// A display combination code the table does not know falls back to the older questions.
TEST(QueryVideoConfig, UnknownCombinationAsksAsOlderBioses) {
    model::MachineConfig config;
    config.video = VideoCard::kCga;
    HostMachine host{config};
    host.machine.install_handler(0x10, [](model::Registers& regs) {
        if (regs.ax != 0x1a00) return;
        // 1Ah in AL is how a BIOS says that it has this function, so the query gets as far as the
        // code FFh in BL.
        regs.ax = 0x001a;
        regs.bx = 0x00ff;
    });
    const hwprobe::VideoConfig video = hwprobe::query_video_config();
    EXPECT_EQ(video.adapter_flags, adapter::kCga);
}

} // namespace
