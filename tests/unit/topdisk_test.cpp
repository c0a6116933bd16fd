// The last-drive selector on the host: the count, one select per drive number, the letter the
// last drive goes by, and the texts it writes.
#include "topdisk/topdisk.h"

#include <gtest/gtest.h>

#include "host_machine.h"
#include "model/contract.h"
#include "tests/case_name.h"
#include "tests/topdisk_cases.h"

namespace {

// Drives count from 0, so 2 is C:. The letters field is the count DOS reports, not the number of
// valid drives, and valid may hold drives at or above that count.
struct DriveCase {
    const char* name;
    uint8_t current, letters;
    std::vector<uint8_t> valid;
    uint8_t last; // the drive current afterwards
};

// Failure messages name the case instead of printing its bytes.
void PrintTo(const DriveCase& c, std::ostream* os) {
    *os << c.name;
}

class TopdiskDrives : public testing::TestWithParam<DriveCase> {};

// With /Q, so that the drives are all the run does.
TEST_P(TopdiskDrives, Run_LeavesTheHighestValidOneCurrent) {
    const DriveCase& c = GetParam();
    model::MachineConfig config;
    config.current_drive = c.current;
    config.drive_letters = c.letters;
    config.valid_drives = c.valid;
    config.drive_map = {}; // no drive with a second letter: nothing selected after the loop
    HostMachine host{config, " /Q"};

    EXPECT_EQ(topdisk::run(), topdisk::kDone);
    // The count from selecting the current drive, then each drive number below it.
    std::vector<uint8_t> selects = {c.current};
    for (unsigned drive = 0; drive < c.letters; ++drive)
        selects.push_back(uint8_t(drive));
    EXPECT_EQ(host.machine.records().selected_disks, selects);
    EXPECT_EQ(host.machine.dos().current_drive(), c.last);
}

// Count5WithHole shows that an invalid drive 3 does not stop the loop before 4. In
// NoneValidBelowCount drives 0 to 2 are invalid, so the starting drive 3 remains current although
// it lies above the range tried.
INSTANTIATE_TEST_SUITE_P(Counts, TopdiskDrives,
                         testing::Values(DriveCase{"Count0", 2, 0, {0, 2}, 2},
                                         DriveCase{"Count1", 2, 1, {0, 2}, 0},
                                         DriveCase{"Count5WithHole", 0, 5, {0, 1, 2, 4}, 4},
                                         DriveCase{"Count5TopMissing", 0, 5, {0, 1, 2}, 2},
                                         DriveCase{"Count26", 2, 26, {0, 1, 2, 25}, 25},
                                         DriveCase{"Count32", 2, 32, {2, 26, 31}, 31},
                                         DriveCase{"NoneValidBelowCount", 3, 3, {3}, 3}),
                         CaseName());

struct RunCase {
    const char* name;
    const char* tail;
    int16_t status;
    std::string out, err;
    std::vector<uint8_t> selects; // on the default machine: C: current, five letters
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class TopdiskRun : public testing::TestWithParam<RunCase> {};

// The banner and the help are the tool's own constants, which on the host lie outside the
// modelled memory that DOS function 09h reads.
TEST_P(TopdiskRun, Run_WritesItsTextThroughDos) {
    const RunCase& c = GetParam();
    HostMachine host{{}, c.tail};

    EXPECT_EQ(topdisk::run(), c.status);
    EXPECT_EQ(host.machine.output(platform::kStandardOutput), c.out);
    EXPECT_EQ(host.machine.output(platform::kStandardError), c.err);
    EXPECT_EQ(host.machine.records().selected_disks, c.selects);
}

const std::vector<uint8_t> kEverySelect = {2, 0, 1, 2, 3, 4};

INSTANTIATE_TEST_SUITE_P(
    Tails, TopdiskRun,
    testing::Values(
        RunCase{"Banner", "", 0, topdisk_test::kBanner, "", kEverySelect},
        RunCase{"Help", " /?", 0, topdisk_test::kHelp, "", {}},
        RunCase{"Quiet", " /Q", 0, "", "", kEverySelect},
        RunCase{"QuietLowerCase", "\t/q", 0, "", "", kEverySelect},
        // As after /?, what follows the first word is not read.
        RunCase{"QuietThenMore", " /Q x", 0, "", "", kEverySelect},
        RunCase{"UnknownSwitch", " /H", 99, "", topdisk_test::refusal(" /H"), {}},
        RunCase{"UnknownWord", " X Y", 99, "", topdisk_test::refusal(" X Y"), {}},
        RunCase{"QuietWithMoreInTheWord", " /QX", 99, "", topdisk_test::refusal(" /QX"), {}}),
    CaseName());

using topdisk_test::DriveMapCase;

// Takes its rows from the shared topdisk cases, which also supply the machine setup and the
// expected selects.
class TopdiskDriveMaps : public testing::TestWithParam<DriveMapCase> {};

// On the DOS as measured and on the worst DOS the register contract allows.
TEST_P(TopdiskDriveMaps, Run_EndsOnTheLetterTheDriveGoesBy) {
    const DriveMapCase& c = GetParam();
    for (const uint32_t changes : {0u, model::kEveryChange}) {
        SCOPED_TRACE(changes == 0 ? "plain DOS" : "worst DOS");
        model::MachineConfig config = topdisk_test::machine_with(c);
        config.contract_changes = changes;
        HostMachine host{config, " /Q"};

        EXPECT_EQ(topdisk::run(), topdisk::kDone);
        EXPECT_EQ(host.machine.records().selected_disks, topdisk_test::selects_for(c));
        EXPECT_EQ(host.machine.dos().current_drive(), c.last);
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, TopdiskDriveMaps, testing::ValuesIn(topdisk_test::drive_map_cases()),
                         CaseName());

} // namespace
