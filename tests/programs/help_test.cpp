// "/?" on every tool, the DOS way of asking for help: hwprobe shows its screen as for "?", the
// others show a short help and do nothing else; every other tail does what it did before, or for
// dirmark and topdisk, which take no other argument but /Q, is refused.
#include <string>
#include <vector>

#include "dirmark_run.h"
#include "tests/case_name.h"
#include "tests/dirmark_cases.h"
#include "tests/texts.h"
#include "tests/topdisk_cases.h"

namespace {

// Each help as the tool writes it (topdisk's in tests/topdisk_cases.h).
const std::string kDirmarkHelp =
    texts::with_crlf(texts::source_text("dirmark/dirmark.cpp", "kHelp"));
const std::string kBatrunHelp = texts::source_text("batrun/batrun.h", "kHelp");

// Tails that ask for help, and tails that look alike but do not.
const char* const kHelpTails[] = {" /?", "/?", "   /?", "\t /?\t", " /? x.bat", " /? ", " /?\r"};
// Near misses: more text after the question mark, a space that splits the two characters, another
// switch, or text ahead of the slash.
const char* const kOtherTails[] = {" /?x", " / ?", " /H", " -?", " x/?", " //?"};

// Drive 2 gets the directory DOS so that a normal run leaves CWD=\DOS, a string that a help run
// must not produce.
std::unique_ptr<ProgramRun> dirmark(const std::string& tail) {
    model::MachineConfig config;
    config.directories[2] = "DOS";
    return run_in_layout("DIRMARK.COM", tail, dirmark_test::dirmark_config(config),
                         dirmark_test::plain_layout());
}

TEST(Help, Hwprobe_SlashQuestionMarkIsTheHelpSelector) {
    // The screen for ? is captured once and serves as the expected text and exit status for each
    // help tail.
    const auto screen = run_program("HWPROBE.COM", " ?");
    for (const char* tail : kHelpTails) {
        // The brackets and `printable` make blanks and control characters visible: the tail with
        // tabs shows as [\x09 /?\x09].
        SCOPED_TRACE("[" + printable(tail) + "]");
        const auto run = run_program("HWPROBE.COM", tail);
        expect_clean(*run, printable(tail));
        EXPECT_EQ(run->out(), screen->out());
        EXPECT_EQ(run->result.exit_status, screen->result.exit_status);
    }
    for (const char* tail : kOtherTails) {
        SCOPED_TRACE("[" + printable(tail) + "]");
        const auto run = run_program("HWPROBE.COM", tail);
        EXPECT_EQ(run->out(), "");
        // A tail that is merely close must print nothing and end with 99, not fall back to the
        // help screen.
        EXPECT_EQ(run->result.exit_status, 99);
    }
}

TEST(Help, Dirmark_HelpOnStandardOutputAndNothingElse) {
    for (const char* tail : kHelpTails) {
        SCOPED_TRACE("[" + printable(tail) + "]");
        const auto run = dirmark(tail);
        expect_clean(*run, printable(tail));
        EXPECT_EQ(run->out(), kDirmarkHelp);
        EXPECT_EQ(run->err(), "") << "no banner";
        EXPECT_EQ(run->result.exit_status, 0);
        EXPECT_TRUE(run->machine.records().resize_requests.empty());
        EXPECT_EQ(parent_variables(*run), std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM"});
    }
    for (const char* tail : kOtherTails) {
        SCOPED_TRACE("[" + printable(tail) + "]");
        const auto run = dirmark(tail);
        EXPECT_EQ(run->out(), "");
        EXPECT_EQ(run->err(), dirmark_test::refusal(tail));
        EXPECT_EQ(run->result.exit_status, 99);
        EXPECT_EQ(parent_variables(*run), std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM"});
    }
}

TEST(Help, Topdisk_HelpAndNoDriveSelected) {
    model::MachineConfig config;
    config.valid_drives = {0, 2, 4};
    for (const char* tail : kHelpTails) {
        SCOPED_TRACE("[" + printable(tail) + "]");
        const auto run = run_program("TOPDISK.COM", tail, config);
        expect_clean(*run, printable(tail));
        EXPECT_EQ(run->out(), topdisk_test::kHelp);
        EXPECT_EQ(run->result.exit_status, 0);
        EXPECT_TRUE(run->machine.records().selected_disks.empty());
        EXPECT_EQ(run->machine.dos().current_drive(), 2);
    }
    for (const char* tail : kOtherTails) {
        SCOPED_TRACE("[" + printable(tail) + "]");
        const auto run = run_program("TOPDISK.COM", tail, config);
        EXPECT_EQ(run->result.exit_status, 99);
        EXPECT_TRUE(run->machine.records().selected_disks.empty());
        EXPECT_EQ(run->machine.dos().current_drive(), 2);
    }
}

TEST(Help, Batrun_HelpAndNoChild) {
    for (const char* tail : kHelpTails) {
        SCOPED_TRACE("[" + printable(tail) + "]");
        const auto run = run_program("BATRUN.EXE", tail);
        expect_clean(*run, printable(tail));
        EXPECT_EQ(run->out(), kBatrunHelp);
        EXPECT_EQ(run->err(), "");
        EXPECT_EQ(run->result.exit_status, 0);
        EXPECT_TRUE(run->machine.records().exec_requests.empty());
    }
    // Two words that do not ask for help start the child, whatever they look like.
    for (const char* tail : kOtherTails) {
        SCOPED_TRACE("[" + printable(tail) + "]");
        const auto run = run_program("BATRUN.EXE", std::string(tail) + " x.bat");
        const auto& requests = run->machine.records().exec_requests;
        EXPECT_EQ(requests.size(), std::string(tail) == " / ?" ? 0u : 1u);
    }
}

// What each tool shows when asked for help, for the width check below.
struct HelpCase {
    std::string name;
    const char* file;
};

void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

class HelpWidth : public testing::TestWithParam<HelpCase> {};

// An 80-column screen moves the cursor to the next row after a line of 80 characters, and the
// line's own CR LF then leaves an empty row: each line of a help fits in 79. (HWPROBE's report
// shows COMSPEC as it is, whatever its length; the model's is C:\COMMAND.COM.)
TEST_P(HelpWidth, EveryLineFitsAnEightyColumnScreen) {
    const HelpCase& help = GetParam();
    const auto run = run_program(help.file, " /?");
    expect_clean(*run, help.name);
    const std::string out = run->out();
    ASSERT_FALSE(out.empty()) << help.name << " /? showed nothing";
    std::size_t number = 1;
    for (std::size_t start = 0; start < out.size(); ++number) {
        std::size_t end = out.find("\r\n", start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        EXPECT_LE(line.size(), 79u)
            << help.name << " line " << number << " is " << line.size() << " columns: " << line;
        start = end + 2;
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, HelpWidth,
                         testing::Values(HelpCase{"Hwprobe", "HWPROBE.COM"},
                                         HelpCase{"Dirmark", "DIRMARK.COM"},
                                         HelpCase{"Topdisk", "TOPDISK.COM"},
                                         HelpCase{"Batrun", "BATRUN.EXE"}),
                         CaseName());

} // namespace
