// DIRMARK.COM itself, on modelled arenas: its standard error, exit status and the parent's block.
#include <string>
#include <vector>

#include "dirmark_run.h"
#include "tests/case_name.h"
#include "tests/dirmark_cases.h"

namespace {

using dirmark_test::ArenaCase;
using dirmark_test::dirmark_config;
using dirmark_test::plain_layout;

using dirmark_test::kBanner;
using dirmark_test::kNotFound;
using dirmark_test::no_room;

std::unique_ptr<ProgramRun> dirmark(std::string_view tail, model::MachineConfig config,
                                    const std::vector<model::LaidBlock>& layout = plain_layout()) {
    return run_in_layout("DIRMARK.COM", tail, dirmark_config(std::move(config)), layout);
}

struct PathCase {
    const char* name;
    std::vector<std::string> variables;
    uint16_t paragraphs;
    uint8_t drive;
    std::string path;
    std::string tail;
    int status;
    std::string errors;
    std::vector<std::string> after;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class DirmarkProgram : public testing::TestWithParam<PathCase> {};

TEST_P(DirmarkProgram, Run_ErrorsStatusAndParentBlock) {
    const PathCase& test = GetParam();
    model::MachineConfig config;
    config.environment = test.variables;
    config.current_drive = test.drive;
    config.valid_drives = {0, 2, 3};
    config.directories[test.drive] = test.path;
    const auto run = dirmark(test.tail, config, plain_layout(test.paragraphs));

    expect_clean(*run, test.name);
    EXPECT_EQ(run->result.ending, model::Ending::kExit);
    EXPECT_EQ(run->result.exit_status, test.status);
    EXPECT_EQ(run->err(), test.errors);
    EXPECT_EQ(run->out(), "");
    EXPECT_EQ(parent_variables(*run), test.after);
}

const std::vector<std::string> kComspec = {"COMSPEC=C:\\COMMAND.COM"};

INSTANTIATE_TEST_SUITE_P(
    Paths, DirmarkProgram,
    testing::Values(PathCase{"DeepDirectory",
                             kComspec,
                             4,
                             2,
                             "DOS\\UTIL",
                             "",
                             0,
                             kBanner,
                             {"COMSPEC=C:\\COMMAND.COM", "DRV=C:", "CWD=\\DOS\\UTIL"}},
                    PathCase{"ArgumentsIgnored",
                             kComspec,
                             4,
                             2,
                             "DOS\\UTIL",
                             " hello /x \"a b\"",
                             0,
                             kBanner,
                             {"COMSPEC=C:\\COMMAND.COM", "DRV=C:", "CWD=\\DOS\\UTIL"}},
                    PathCase{"RootOfD", {}, 4, 3, "", "", 0, kBanner, {"DRV=D:", "CWD=\\"}},
                    PathCase{"StoredReplaced",
                             {"CWD=\\OLD", "A=1", "DRV=X:", "Z=2"},
                             4,
                             0,
                             "GAMES",
                             "",
                             0,
                             kBanner,
                             {"A=1", "Z=2", "DRV=A:", "CWD=\\GAMES"}},
                    PathCase{"NoRoomForCwd",
                             {"P=0123456"},
                             2,
                             2,
                             "DOS\\UTIL\\NEW",
                             "",
                             1,
                             kBanner + no_room("CWD=\\DOS\\UTIL\\NEW"),
                             {"P=0123456", "DRV=C:"}},
                    PathCase{"NoRoomForEither",
                             {"P=0123456789012345678901234"},
                             2,
                             2,
                             "DOS",
                             "",
                             1,
                             kBanner + no_room("DRV=C:") + no_room("CWD=\\DOS"),
                             {"P=0123456789012345678901234"}},
                    // A full block that already holds both: nothing to write, nothing refused.
                    PathCase{"FullBlockAlreadyMarked",
                             {"P=012345678901", "DRV=C:", "CWD=\\DOS"},
                             2,
                             2,
                             "DOS",
                             "",
                             0,
                             kBanner,
                             {"P=012345678901", "DRV=C:", "CWD=\\DOS"}},
                    PathCase{"DirectoryUnreadable", kComspec, 4, 1, "", "", 3, kBanner, kComspec}),
    CaseName());

class DirmarkProgramArena : public testing::TestWithParam<ArenaCase> {};

// Every walk ends, wrapping sizes and broken signatures included, and writes only where it may.
TEST_P(DirmarkProgramArena, Run_FindsTheBlockOrEndsWith2) {
    const ArenaCase& test = GetParam();
    const auto run = dirmark("", {}, test.blocks);

    expect_clean(*run, test.name);
    EXPECT_EQ(run->result.ending, model::Ending::kExit);
    EXPECT_EQ(run->result.exit_status, test.found ? 0 : 2);
    EXPECT_EQ(run->err(), test.found ? kBanner : kBanner + kNotFound);
    if (test.found) {
        EXPECT_EQ(parent_variables(*run),
                  (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "DRV=C:", "CWD=\\"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DirmarkProgramArena,
                         testing::ValuesIn(dirmark_test::arena_cases()), CaseName());

// The parent keeps its block under both DOS behaviours, and a granted request leaves no 512 KB.
TEST(DirmarkProgramResize, Run_ParentKeepsItsBlockAtItsSize) {
    std::vector<model::LaidBlock> granted = plain_layout();
    granted.back() =
        dirmark_test::rest_of_memory({granted.begin(), granted.end() - 1}, model::Role::kFree);
    for (const auto owner : {model::ResizeOwner::kCaller, model::ResizeOwner::kKept}) {
        for (const bool grant : {false, true}) {
            const std::string what =
                std::string(grant ? "granted" : "refused") +
                (owner == model::ResizeOwner::kCaller ? ", DOSBox" : ", MS-DOS");
            SCOPED_TRACE(what);
            model::MachineConfig config;
            config.resize_owner = owner;
            const auto run = dirmark("", config, grant ? granted : plain_layout());

            expect_clean(*run, what);
            EXPECT_EQ(run->result.exit_status, 0);
            const uint16_t environment = run->machine.dos().parent_environment();
            const model::Block header =
                model::read_block(run->machine.memory(), uint16_t(environment - 1));
            EXPECT_EQ(header.owner, run->machine.dos().parent_psp());
            EXPECT_EQ(header.paragraphs, dirmark_test::kEnvironment);
            bool any_granted = false;
            for (const model::ResizeRequest& request : run->machine.records().resize_requests)
                any_granted |= request.granted && request.paragraphs == 0x8000;
            EXPECT_EQ(any_granted, grant);
        }
    }
}

TEST(DirmarkProgramStart, Run_SilentOnDos1AndRefusedBeforeThe386) {
    model::MachineConfig dos1;
    dos1.dos_major = 1;
    const auto old_dos = dirmark("", dos1);
    expect_clean(*old_dos, "DOS 1");
    EXPECT_EQ(old_dos->result.ending, model::Ending::kInt20);
    EXPECT_EQ(old_dos->err(), "");
    EXPECT_TRUE(old_dos->machine.records().resize_requests.empty());

    model::MachineConfig at;
    at.cpu = model::Cpu::k286;
    const auto old_cpu = dirmark("", at);
    expect_clean(*old_cpu, "286");
    EXPECT_EQ(old_cpu->result.exit_status, 255);
    EXPECT_EQ(old_cpu->err(), "Needs an 80386 or later\r\n");
    EXPECT_TRUE(old_cpu->machine.records().resize_requests.empty());
}

} // namespace
