// The directory marker's main routine: DRV and CWD into the parent's block, messages, statuses.
#include "dirmark/dirmark.h"

#include <gtest/gtest.h>

#include <string>

#include "dirmark/store.h"
#include "dirmark_machine.h"
#include "dos_layout/dos_layout.h"
#include "host_machine.h"
#include "tests/case_name.h"

// At -O3, g++ 12 warns that a copy inside std::string's operator+ (char_traits.h) may overlap
// itself, which it cannot: a known false alarm of that compiler.
#pragma GCC diagnostic ignored "-Wrestrict"

namespace {

using namespace std::string_literals;

using dirmark_test::kBanner;
using dirmark_test::kNotFound;
using dirmark_test::no_room;
using dirmark_test::refusal;

struct DriverCase {
    const char* name;
    std::string block;   // the environment block's first bytes
    uint16_t paragraphs; // its capacity
    uint8_t drive;       // current drive, 0 = A:
    std::string path;    // its current directory, as DOS keeps it
    int16_t status;
    std::string errors; // standard error
    std::string after;  // the block's first bytes afterwards
    std::string tail = "";
};

void PrintTo(const DriverCase& c, std::ostream* os) {
    *os << c.name;
}

class DirmarkDriver : public testing::TestWithParam<DriverCase> {};

TEST_P(DirmarkDriver, Run_StoresDriveAndDirectory) {
    const DriverCase& test = GetParam();
    model::MachineConfig config;
    config.environment = {};
    config.current_drive = test.drive;
    config.valid_drives = {0, 2, 3};
    config.directories[test.drive] = test.path;
    DirmarkMachine host(dirmark_test::plain_layout(test.paragraphs), config,
                        model::Named::kEnvironment, test.tail);
    std::string block = test.block;
    block.resize(test.paragraphs * 16u, 'X');
    host.set_block(block);

    EXPECT_EQ(dirmark::run(), test.status);

    EXPECT_EQ(host.machine.output(2), test.errors);
    EXPECT_EQ(host.machine.output(1), "");
    EXPECT_EQ(host.block(uint32_t(test.after.size())), test.after);
    EXPECT_TRUE(host.machine.records().stray_writes.empty());
}

const std::string kDeep(63, 'D');

INSTANTIATE_TEST_SUITE_P(
    Paths, DirmarkDriver,
    testing::Values(
        DriverCase{"DeepDirectory", "A=1\0\0"s, 4, 2, "DOS\\UTIL", 0, kBanner,
                   "A=1\0DRV=C:\0CWD=\\DOS\\UTIL\0\0"s},
        DriverCase{"RootOfD", "A=1\0\0"s, 4, 3, "", 0, kBanner, "A=1\0DRV=D:\0CWD=\\\0\0"s},
        DriverCase{"LongestPath", "\0"s, 8, 2, kDeep, 0, kBanner,
                   "DRV=C:\0CWD=\\"s + kDeep + "\0\0"s},
        DriverCase{"EmptyEnvironment", "\0"s, 4, 0, "", 0, kBanner, "DRV=A:\0CWD=\\\0\0"s},
        DriverCase{"StoredInTheMiddleReplaced", "A=1\0DRV=X:\0CWD=\\OLD\0Z=2\0\0"s, 4, 2, "DOS", 0,
                   kBanner, "A=1\0Z=2\0DRV=C:\0CWD=\\DOS\0\0"s},
        DriverCase{"NoRoomForCwd", "\0"s, 1, 2, "DOS\\UTIL", 1,
                   kBanner + no_room("CWD=\\DOS\\UTIL"), "DRV=C:\0\0"s},
        // Six bytes free: DRV=C: needs seven, CWD=\ at the root six.
        DriverCase{"NoRoomForDrvOnly", "FULL=012\0\0"s, 1, 2, "", 1, kBanner + no_room("DRV=C:"),
                   "FULL=012\0CWD=\\\0\0"s},
        DriverCase{"NoRoomForEither", "FULL=012345678\0\0"s, 1, 2, "DOS", 1,
                   kBanner + no_room("DRV=C:") + no_room("CWD=\\DOS"), "FULL=012345678\0\0"s},
        DriverCase{"DirectoryUnreadable", "A=1\0\0"s, 4, 1, "", 3, kBanner, "A=1\0\0"s},
        // /Q leaves out the banner and nothing else: a failure is still reported.
        DriverCase{"Quiet", "A=1\0\0"s, 4, 2, "DOS", 0, "", "A=1\0DRV=C:\0CWD=\\DOS\0\0"s, " /Q"},
        DriverCase{"QuietNoRoomForCwd", "\0"s, 1, 2, "DOS\\UTIL", 1, no_room("CWD=\\DOS\\UTIL"),
                   "DRV=C:\0\0"s, " /q"},
        // Any other argument is refused before anything is read or written.
        DriverCase{"UnknownSwitch", "A=1\0\0"s, 4, 2, "DOS", 99, refusal(" /H"), "A=1\0\0"s, " /H"},
        DriverCase{"UnknownWord", "A=1\0\0"s, 4, 2, "DOS", 99, refusal(" X"), "A=1\0\0"s, " X"}),
    CaseName());

TEST(DirmarkDriverNotFound, Run_SaysSoAndReadsNoDirectory) {
    std::vector<model::LaidBlock> blocks = dirmark_test::plain_layout();
    // Block 2 is the environment; with a foreign owner it no longer counts as the parent's.
    blocks[2].owner = model::kOtherOwner;
    DirmarkMachine host(blocks);

    EXPECT_EQ(dirmark::run(), 2);

    EXPECT_EQ(host.machine.output(2), kBanner + kNotFound);
    EXPECT_TRUE(host.machine.records().resize_requests.empty());
    EXPECT_TRUE(host.machine.records().stray_writes.empty());
}

} // namespace

// A DOS that writes a path of `length` characters: the directory string takes 78 at most.
TEST(DirmarkDriverPathLimit, Run_LongestDirectoryStringOrStatus3) {
    for (const uint16_t length : {75, 76, 120}) {
        DirmarkMachine host(dirmark_test::plain_layout(8));
        model::Machine& machine = host.machine;
        machine.install_handler(0x21, [&machine, length](model::Registers& regs) {
            regs.flags &= uint16_t(~dos_layout::kCarryFlag);
            switch (regs.ax >> 8) {
            case 0x19:
                regs.ax = uint16_t((regs.ax & 0xFF00) | machine.dos().current_drive());
                break;
            case 0x47:
                machine.memory().write_bytes(model::linear(regs.ds, regs.si),
                                             std::string(length, 'P') + '\0');
                break;
            case 0x40: // the banner and the messages, written in full
                regs.ax = regs.cx;
                break;
            case 0x4A: {
                const model::ResizeAnswer answer = machine.dos().resize_block(regs.es, regs.bx);
                regs.bx = answer.paragraphs;
                if (answer.error != 0) {
                    regs.flags |= dos_layout::kCarryFlag;
                    regs.ax = answer.error;
                }
                break;
            }
            default:
                FAIL() << "service " << (regs.ax >> 8);
            }
        });
        const std::string what = std::to_string(length) + " characters";
        SCOPED_TRACE(what);

        const int16_t status = dirmark::run();

        EXPECT_EQ(status, length <= 75 ? 0 : 3);
        const auto stored = text_at(dirmark::find_variable("CWD"));
        EXPECT_EQ(stored,
                  length <= 75 ? std::optional("\\" + std::string(length, 'P')) : std::nullopt);
    }
}
