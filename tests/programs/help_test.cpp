// "/?" on every tool, the DOS way of asking for help: hwprobe shows its screen as for "?", the
// others show a short help and do nothing else; every other tail does what it did before.
#include <string>
#include <vector>

#include "batrun/batrun.h"
#include "dirmark_run.h"
#include "model/environment.h"
#include "tests/dirmark_cases.h"

namespace {

const std::string kDirmarkHelp =
    std::string("DIRMARK ") + BATTOOLS_VERSION +
    " sets DRV and CWD in the environment of its command interpreter.\r\n"
    "Usage: DIRMARK\r\n"
    "Exit status: 0 set, 1 no room, 2 no environment, 3 no directory\r\n";
const std::string kTopdiskHelp = std::string("TOPDISK ") + BATTOOLS_VERSION +
                                 " makes the last valid drive current.\r\n"
                                 "Usage: TOPDISK\r\n"
                                 "Exit status: 0\r\n";

// Tails that ask for help, and tails that look alike but do not.
const char* const kHelpTails[] = {" /?", "/?", "   /?", "\t /?\t", " /? x.bat", " /?\r"};
const char* const kOtherTails[] = {" /?x", " / ?", " /H", " -?", " x/?", " //?"};

std::string printable(std::string tail) {
    for (char& c : tail)
        if (c == '\t') c = 'T';
    return "[" + tail + "]";
}

std::unique_ptr<ProgramRun> dirmark(const std::string& tail) {
    model::MachineConfig config;
    config.directories[2] = "DOS";
    return run_in_layout("DIRMARK.COM", tail, dirmark_test::dirmark_config(config),
                         dirmark_test::plain_layout());
}

std::vector<std::string> parent_variables(const ProgramRun& run) {
    return model::read_environment(run.machine.memory(), run.machine.parent_environment(), 0x10000);
}

TEST(Help, Hwprobe_SlashQuestionMarkIsTheHelpSelector) {
    const auto screen = run_program("HWPROBE.COM", " ?");
    for (const char* tail : kHelpTails) {
        const auto run = run_program("HWPROBE.COM", tail);
        expect_clean(*run, printable(tail));
        EXPECT_EQ(run->out(), screen->out()) << printable(tail);
        EXPECT_EQ(run->result.exit_status, screen->result.exit_status) << printable(tail);
    }
    for (const char* tail : kOtherTails) {
        const auto run = run_program("HWPROBE.COM", tail);
        EXPECT_EQ(run->out(), "") << printable(tail);
        EXPECT_EQ(run->result.exit_status, 99) << printable(tail);
    }
}

TEST(Help, Dirmark_HelpOnStandardOutputAndNothingElse) {
    const std::vector<std::string> untouched = parent_variables(*dirmark(" /? "));
    for (const char* tail : kHelpTails) {
        const auto run = dirmark(tail);
        expect_clean(*run, printable(tail));
        EXPECT_EQ(run->out(), kDirmarkHelp) << printable(tail);
        EXPECT_EQ(run->err(), "") << printable(tail) << ": no banner";
        EXPECT_EQ(run->result.exit_status, 0) << printable(tail);
        EXPECT_TRUE(run->machine.records().resize_requests.empty()) << printable(tail);
        EXPECT_EQ(parent_variables(*run), std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM"})
            << printable(tail);
    }
    EXPECT_EQ(untouched, std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM"});
    for (const char* tail : kOtherTails) {
        const auto run = dirmark(tail);
        EXPECT_EQ(run->out(), "") << printable(tail);
        EXPECT_EQ(run->err(), dirmark_test::kBanner) << printable(tail);
        EXPECT_EQ(parent_variables(*run),
                  (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "DRV=C:", "CWD=\\DOS"}))
            << printable(tail);
    }
}

TEST(Help, Topdisk_HelpAndNoDriveSelected) {
    model::MachineConfig config;
    config.valid_drives = {0, 2, 4};
    for (const char* tail : kHelpTails) {
        const auto run = run_program("TOPDISK.COM", tail, config);
        expect_clean(*run, printable(tail));
        EXPECT_EQ(run->out(), kTopdiskHelp) << printable(tail);
        EXPECT_EQ(run->result.exit_status, 0) << printable(tail);
        EXPECT_TRUE(run->machine.records().selected_disks.empty()) << printable(tail);
        EXPECT_EQ(run->machine.current_drive(), 2) << printable(tail);
    }
    for (const char* tail : kOtherTails) {
        const auto run = run_program("TOPDISK.COM", tail, config);
        EXPECT_EQ(run->machine.current_drive(), 4) << printable(tail);
    }
}

TEST(Help, Batrun_UsageAndNoChild) {
    for (const char* tail : kHelpTails) {
        const auto run = run_program("BATRUN.EXE", tail);
        expect_clean(*run, printable(tail));
        EXPECT_EQ(run->out(), batrun::kUsage) << printable(tail);
        EXPECT_EQ(run->result.exit_status, 0) << printable(tail);
        EXPECT_TRUE(run->machine.records().exec_requests.empty()) << printable(tail);
    }
    // Two words that do not ask for help start the child, whatever they look like.
    for (const char* tail : kOtherTails) {
        const auto run = run_program("BATRUN.EXE", std::string(tail) + " x.bat");
        const auto& requests = run->machine.records().exec_requests;
        EXPECT_EQ(requests.size(), std::string(tail) == " / ?" ? 0u : 1u) << printable(tail);
    }
}

} // namespace
