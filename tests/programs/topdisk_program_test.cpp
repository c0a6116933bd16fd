// TOPDISK.COM itself, on modelled machines with their drive tables.
#include "program_run.h"
#include "start_up_refusals.h"
#include "tests/topdisk_cases.h"

namespace {

using topdisk_test::kBanner;
using topdisk_test::refusal;

// Drives are numbers from 0 for A:. The letter count and the valid drives are independent: a drive
// may be valid at or above the count, or missing below it.
struct DriveCase {
    const char* name;
    uint8_t current, letters;
    std::vector<uint8_t> valid;
    uint8_t last; // the drive current afterwards
};

model::MachineConfig machine_with(const DriveCase& c) {
    model::MachineConfig config;
    config.current_drive = c.current;
    config.drive_letters = c.letters;
    config.valid_drives = c.valid;
    return config;
}

// The select calls the tool must make: the current drive for the count, then 0 to count - 1.
std::vector<uint8_t> selects_for(const DriveCase& c) {
    // Selecting the current drive changes nothing and returns the letter count. With current 0 and
    // count 5 the list is 0, 0, 1, 2, 3, 4; a missing drive is still in it, as the tool tries each
    // number.
    std::vector<uint8_t> selects = {c.current};
    for (unsigned drive = 0; drive < c.letters; ++drive)
        selects.push_back(uint8_t(drive));
    return selects;
}

TEST(TopdiskProgram, LeavesTheLastValidDriveCurrent) {
    const DriveCase cases[] = {
        {"count 0", 2, 0, {0, 2}, 2},
        {"count 1, A: valid", 2, 1, {0, 2}, 0},
        {"count 1, A: not valid", 2, 1, {2}, 2},
        {"count 5, D: missing", 0, 5, {0, 1, 2, 4}, 4},
        {"count 5, top missing", 0, 5, {0, 1, 2}, 2},
        {"count 26, DOSBox drives", 2, 26, {0, 1, 2, 25}, 25},
        {"count 32, drive 30 valid", 2, 32, {2, 30}, 30},
        {"last valid already current", 4, 5, {2, 4}, 4},
        {"none valid below the count", 3, 3, {3}, 3},
    };
    for (const DriveCase& c : cases) {
        // /Q leaves out the banner and nothing else; what follows the first word is not read.
        for (const char* tail : {"", " /Q", "\t/q x"}) {
            const auto run = run_program("TOPDISK.COM", tail, machine_with(c));
            const std::string what = std::string(c.name) + " [" + tail + "]";
            SCOPED_TRACE(what);
            expect_clean(*run, what);
            EXPECT_EQ(run->result.ending, model::Ending::kExit);
            EXPECT_EQ(run->result.exit_status, 0);
            EXPECT_EQ(run->out(), *tail == '\0' ? kBanner : "");
            EXPECT_TRUE(run->err().empty());
            EXPECT_EQ(run->machine.records().selected_disks, selects_for(c));
            EXPECT_EQ(run->machine.dos().current_drive(), c.last);
        }
    }
}

// The suite's second run repeats these on the worst DOS.
TEST(TopdiskProgram, DriveMap_EndsOnTheLetterTheDriveGoesBy) {
    for (const topdisk_test::DriveMapCase& c : topdisk_test::drive_map_cases()) {
        const auto run = run_program("TOPDISK.COM", "", topdisk_test::machine_with(c));
        SCOPED_TRACE(c.name);
        expect_clean(*run, c.name);
        EXPECT_EQ(run->result.exit_status, 0);
        EXPECT_EQ(run->out(), kBanner);
        // For OneFloppy the loop ends on drive 1 and the map answers 1, so a last select of drive
        // 0 follows the 26 of the loop. On DOS 3.10 the same map is not answered and that select
        // must be absent.
        EXPECT_EQ(run->machine.records().selected_disks, topdisk_test::selects_for(c));
        EXPECT_EQ(run->machine.dos().current_drive(), c.last);
    }
}

// Any other argument is named on standard error and changes nothing: no banner, no drive selected
// (the last valid drive, 4, is not the current one), a status of its own.
TEST(TopdiskProgram, UnknownArgument_NamedAndNothingSelected) {
    const DriveCase machine = {"count 5, D: missing", 0, 5, {0, 1, 2, 4}, 4};
    for (const char* tail : {" /H", " X", " /QX", " -Q", " /", " \"/Q\"", " x /Q"}) {
        const auto run = run_program("TOPDISK.COM", tail, machine_with(machine));
        SCOPED_TRACE(std::string("[") + tail + "]");
        expect_clean(*run, tail);
        EXPECT_EQ(run->result.ending, model::Ending::kExit);
        EXPECT_EQ(run->result.exit_status, 99);
        EXPECT_EQ(run->out(), "");
        EXPECT_EQ(run->err(), refusal(tail));
        EXPECT_TRUE(run->machine.records().selected_disks.empty());
        EXPECT_EQ(run->machine.dos().current_drive(), 0);
    }
}

// The message is built in the process header: of the longest tail DOS gives, the first 125
// characters leave room for its line break there.
TEST(TopdiskProgram, UnknownArgument_LongestTailNamedByItsFirst125Characters) {
    const std::string tail = " " + std::string(125, 'x');
    const auto run = run_program("TOPDISK.COM", tail);
    expect_clean(*run, "a tail of 126");
    EXPECT_EQ(run->result.exit_status, 99);
    EXPECT_EQ(run->err(), refusal(tail.substr(0, 125)));
    const std::vector<uint8_t> image = program_image("TOPDISK.COM");
    const uint32_t code = model::linear(run->machine.dos().program_psp(), 0x100);
    EXPECT_EQ(run->machine.memory().read_bytes(code, 4),
              std::string(image.begin(), image.begin() + 4))
        << "the program's first bytes";
}

// run_refused has already checked the ending, status and output. What remains is that a refused
// start makes no select at all, not even the first one that asks for the letter count.
TEST(TopdiskProgram, StartUp_RefusalsSelectNothing) {
    for (const StartUpRefusal& refusal : kStartUpRefusals) {
        const auto run = run_refused("TOPDISK.COM", "", refusal);
        EXPECT_TRUE(run->machine.records().selected_disks.empty()) << refusal.name;
    }
}

} // namespace
