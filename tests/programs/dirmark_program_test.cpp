// DIRMARK.COM itself, on modelled arenas: its standard error, exit status and the parent's block.
#include <string>
#include <utility>
#include <vector>

#include "dirmark_run.h"
#include "dos_layout/dos_layout.h"
#include "model/hex.h"
#include "model/layout.h"
#include "tests/case_name.h"
#include "tests/dirmark_cases.h"

namespace {

using dirmark_test::ArenaCase;
using dirmark_test::dirmark_config;
using dirmark_test::plain_layout;

using dirmark_test::kBanner;
using dirmark_test::kNotFound;
using dirmark_test::no_room;
using dirmark_test::refusal;

// Goes through run_in_layout, which drops the block headers and the memory snapshot; a test that
// compares memory before and after has to use run_under instead, as the interpreter test does.
std::unique_ptr<ProgramRun> dirmark(std::string_view tail, model::MachineConfig config,
                                    const std::vector<model::LaidBlock>& layout = plain_layout()) {
    return run_in_layout("DIRMARK.COM", tail, dirmark_config(std::move(config)), layout);
}

// One start of the program: the parent's variables, its block size, the current drive and
// directory and the command tail go in; the exit status, the exact standard error and the
// variables left behind come out.
struct PathCase {
    const char* name;
    std::vector<std::string> variables;
    // Size of the parent's environment block in units of 16 bytes, so 2 gives 32 bytes and 4 gives
    // 64, the final zero byte included.
    uint16_t paragraphs;
    // Counted from 0 for A:, so 2 is C: and 3 is D:.
    uint8_t drive;
    // Held without the leading backslash: "DOS\\UTIL" is expected back as CWD=\DOS\UTIL, and an
    // empty path, the root, as CWD=\.
    std::string path;
    std::string tail;
    int status;
    std::string errors;
    // Compared in order as well as in content. A variable that is replaced leaves its old place
    // and goes to the end, DRV before CWD.
    std::vector<std::string> after;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// object's raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class DirmarkProgram : public testing::TestWithParam<PathCase> {};

TEST_P(DirmarkProgram, Run_ErrorsStatusAndParentBlock) {
    const PathCase& test = GetParam();
    model::MachineConfig config;
    config.environment = test.variables;
    config.current_drive = test.drive;
    // A:, C: and D: exist and B: does not; the case that makes drive 1 current relies on this for
    // its status 3.
    config.valid_drives = {0, 2, 3};
    config.directories[test.drive] = test.path;
    const auto run = dirmark(test.tail, config, plain_layout(test.paragraphs));

    expect_clean(*run, test.name);
    EXPECT_EQ(run->result.ending, model::Ending::kExit);
    EXPECT_EQ(run->result.exit_status, test.status);
    // An exact match, so a missing banner or a message too many fails as well. Banner and messages
    // are both expected on standard error, which is why standard output must stay empty.
    EXPECT_EQ(run->err(), test.errors);
    EXPECT_EQ(run->out(), "");
    EXPECT_EQ(parent_variables(*run), test.after);
}

// Takes 23 bytes with its zero. In a block of 64 bytes DRV=C: adds 7 and CWD=\DOS\UTIL 14, which
// with the final zero makes 45, so the cases that start from it never run out of room.
const std::vector<std::string> kComspec = {"COMSPEC=C:\\COMMAND.COM"};

// The block sizes are counted to the byte. In 32 bytes, P=0123456 (10) and DRV=C: (7) fit with the
// final zero, but CWD=\DOS\UTIL\NEW (18) would make 36: DRV stays written, CWD is refused and the
// status is 1. The block already marked holds 15 + 7 + 9 + 1 = 32 bytes, exactly full. Lengthening
// a variable or a path by one character can turn a case into a different one.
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
                    // /Q leaves out the banner and nothing else, whatever follows it.
                    PathCase{"Quiet",
                             kComspec,
                             4,
                             2,
                             "DOS\\UTIL",
                             " /Q",
                             0,
                             "",
                             {"COMSPEC=C:\\COMMAND.COM", "DRV=C:", "CWD=\\DOS\\UTIL"}},
                    PathCase{"QuietLowerCaseThenMore",
                             kComspec,
                             4,
                             2,
                             "DOS",
                             "\t/q more",
                             0,
                             "",
                             {"COMSPEC=C:\\COMMAND.COM", "DRV=C:", "CWD=\\DOS"}},
                    PathCase{"QuietNoRoomForEither",
                             {"P=0123456789012345678901234"},
                             2,
                             2,
                             "DOS",
                             " /Q",
                             1,
                             no_room("DRV=C:") + no_room("CWD=\\DOS"),
                             {"P=0123456789012345678901234"}},
                    // Any other argument is named and nothing is written.
                    PathCase{"UnknownSwitch", kComspec, 4, 2, "DOS", " /H", 99, refusal(" /H"),
                             kComspec},
                    PathCase{"UnknownWords", kComspec, 4, 2, "DOS", " hello /x \"a b\"", 99,
                             refusal(" hello /x \"a b\""), kComspec},
                    PathCase{"QuietWithMoreInTheWord", kComspec, 4, 2, "DOS", " /QUIET", 99,
                             refusal(" /QUIET"), kComspec},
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
    // Called directly, not through dirmark(), because the arena case also chooses what the parent
    // names.
    const auto run = run_in_layout("DIRMARK.COM", "", dirmark_config(), test.blocks, test.named);

    expect_clean(*run, test.name);
    EXPECT_EQ(run->result.ending, model::Ending::kExit);
    EXPECT_EQ(run->result.exit_status, test.found ? 0 : 2);
    // The banner is expected even when the block is not found, so it comes before the message that
    // the search failed.
    EXPECT_EQ(run->err(), test.found ? kBanner : kBanner + kNotFound);
    // Without a block found there is no expected list of variables; expect_clean above still
    // reports stray writes for those arenas.
    if (test.found) {
        EXPECT_EQ(parent_variables(*run),
                  (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "DRV=C:", "CWD=\\"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, DirmarkProgramArena,
                         testing::ValuesIn(dirmark_test::arena_cases()), CaseName());

// `found` tells whether the program can work out the interpreter's environment block; it decides
// the status, the messages and which memory may change.
struct InterpreterCase {
    const char* name;
    model::Interpreter interpreter;
    bool found;
};

void PrintTo(const InterpreterCase& c, std::ostream* os) {
    *os << c.name;
}

// The first byte at which the memory differs from `before`, outside the ranges the run may
// change, as "address (in the block at MCB m)", or "" when there is none.
std::string first_change(const LaidOutRun& laid,
                         const std::vector<std::pair<uint32_t, uint32_t>>& changeable) {
    // The snapshot holds kMemorySize bytes, so the loop's index stays inside it.
    const model::Memory& memory = laid.run->machine.memory();
    for (uint32_t address = 0; address < model::kMemorySize; ++address) {
        bool may_change = false;
        // Ranges are half-open: `end` is the first address that may not change.
        for (const auto& [begin, end] : changeable)
            may_change |= address >= begin && address < end;
        // The snapshot is a string of char, which may be signed: without the cast a stored 0xFF
        // would compare as -1 against 255 and look like a change.
        if (may_change || memory.read_byte(address) == uint8_t(laid.memory_before[address]))
            continue;
        std::string block = "below the arena";
        // The last header at or below the address wins, which names the right block as long as the
        // headers are in ascending order.
        for (const uint16_t header : laid.headers)
            if (address >= model::linear(header, 0))
                block = "block at MCB " + model::hex(header, 4);
        return model::hex(address, 5) + " (" + block + ")";
    }
    return "";
}

class DirmarkProgramInterpreter : public testing::TestWithParam<InterpreterCase> {};

// DRV and CWD go into the block the interpreter keeps its variables in, and nowhere else; when
// that block cannot be told, nothing is written at all. The program's own blocks are its own.
TEST_P(DirmarkProgramInterpreter, Run_WritesItsEnvironmentAndNothingElse) {
    const InterpreterCase& test = GetParam();
    // Keeps the whole LaidOutRun, since first_change needs the snapshot and the headers. `run` and
    // `machine` below refer into it.
    const LaidOutRun laid = run_under("DIRMARK.COM", "", dirmark_config(), test.interpreter);
    const ProgramRun& run = *laid.run;
    const model::Machine& machine = run.machine;

    expect_clean(run, test.name);
    EXPECT_EQ(run.result.ending, model::Ending::kExit);
    EXPECT_EQ(run.result.exit_status, test.found ? 0 : 2);
    EXPECT_EQ(run.err(), test.found ? kBanner : kBanner + kNotFound);
    const std::vector<std::string> comspec = {"COMSPEC=C:\\COMMAND.COM"};
    const std::vector<std::string> marked = {"COMSPEC=C:\\COMMAND.COM", "DRV=C:", "CWD=\\"};
    EXPECT_EQ(parent_variables(run), test.found ? marked : comspec);
    const uint16_t program = machine.dos().program_psp();
    const uint16_t program_environment =
        machine.memory().read_field(program, dos_layout::ProgramSegmentPrefix::kEnvironmentSegment);
    // One range from the MCB of the program's environment, one paragraph below its segment, to the
    // end of the program's block. It relies on the environment lying below the program, and
    // whatever lies between the two may change too.
    std::vector<std::pair<uint32_t, uint32_t>> changeable = {
        {model::linear(uint16_t(program_environment - 1), 0),
         model::linear(uint16_t(program + machine.dos().program_paragraphs()), 0)}};
    const uint16_t environment = machine.dos().parent_environment();
    // The size comes from the MCB, in paragraphs: 32 paragraphs would give 512 bytes.
    const uint32_t environment_bytes =
        model::read_block(machine.memory(), uint16_t(environment - 1)).paragraphs * 16u;
    // This range starts at the environment itself, not at its MCB, so a change to the
    // interpreter's block header is still reported. When nothing is found the range is left out,
    // and any write to the environment fails the test.
    if (test.found)
        changeable.push_back(
            {model::linear(environment, 0), model::linear(environment, 0) + environment_bytes});
    EXPECT_EQ(first_change(laid, changeable), "") << test.name << ": changed outside its blocks";
}

INSTANTIATE_TEST_SUITE_P(
    Interpreters, DirmarkProgramInterpreter,
    testing::Values(
        InterpreterCase{"EnvironmentAbove", model::Interpreter::kEnvironmentAbove, true},
        InterpreterCase{"EnvironmentBelow", model::Interpreter::kEnvironmentBelow, true},
        InterpreterCase{"FreeCom", model::Interpreter::kFreeCom, true},
        InterpreterCase{"Dos2", model::Interpreter::kDos2, true},
        InterpreterCase{"NamesOther", model::Interpreter::kNamesOther, true},
        InterpreterCase{"NoList", model::Interpreter::kNoList, false}),
    CaseName());

// The parent keeps its block under both DOS behaviours, and a granted request leaves no 512 KB.
TEST(DirmarkProgramResize, Run_ParentKeepsItsBlockAtItsSize) {
    // Same arena, but with the last block replaced by free memory that fills the rest, so that a
    // large request can be granted.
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
            // The MCB sits one paragraph below the block it describes.
            const model::Block header =
                model::read_block(run->machine.memory(), uint16_t(environment - 1));
            // Owner and size are both checked, because a resize can alter either field of the
            // header.
            EXPECT_EQ(header.owner, run->machine.dos().parent_psp());
            EXPECT_EQ(header.paragraphs, dirmark_test::kEnvironment);
            bool any_granted = false;
            // 0x8000 paragraphs of 16 bytes are the 512 KB.
            for (const model::ResizeRequest& request : run->machine.records().resize_requests)
                any_granted |= request.granted && request.paragraphs == 0x8000;
            // Checks the setup as much as the program: if the free layout never granted the
            // request, or the plain one did, the header checks above would not cover the case
            // named in `what`.
            EXPECT_EQ(any_granted, grant);
        }
    }
}

TEST(DirmarkProgramStart, Run_SilentOnDos1AndRefusedBeforeThe386) {
    model::MachineConfig dos1;
    dos1.dos_major = 1;
    const auto old_dos = dirmark("", dos1);
    expect_clean(*old_dos, "DOS 1");
    // DOS 1 has no function 4Ch, so the program ends through INT 20h, which carries no exit status
    // to compare.
    EXPECT_EQ(old_dos->result.ending, model::Ending::kInt20);
    EXPECT_EQ(old_dos->err(), "");
    EXPECT_TRUE(old_dos->machine.records().resize_requests.empty());

    model::MachineConfig at;
    at.cpu = model::Cpu::k286;
    const auto old_cpu = dirmark("", at);
    expect_clean(*old_cpu, "286");
    EXPECT_EQ(old_cpu->result.exit_status, 255);
    // The whole of standard error: the processor is refused before the banner is written, and
    // before any block is resized.
    EXPECT_EQ(old_cpu->err(), "Needs an 80386 or later\r\n");
    EXPECT_TRUE(old_cpu->machine.records().resize_requests.empty());
}

} // namespace
