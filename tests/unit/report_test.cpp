// The help screen and the report, byte for byte.
#include "hwprobe/report.h"

#include <gtest/gtest.h>

#include "host_machine.h"
#include "hwprobe/hwprobe.h"
#include "hwprobe/own_environment.h"
#include "platform/services.h"
#include "tests/golden_screen.h"

namespace {

// The report of `codes` with COMSPEC as `environment` has it.
std::string screen_for(hwprobe::ProbeCodes codes, std::vector<std::string> environment) {
    // The machine has to exist before the lookup, which reads the environment given to it here.
    // Any comspec already in codes is overwritten, so a case can leave that field empty.
    HostMachine host{with_environment(std::move(environment))};
    codes.comspec = hwprobe::find_environment_variable("COMSPEC");
    hwprobe::print_help_and_report(codes);
    return host.machine.output(platform::kStandardOutput);
}

// Cuts at each CR LF and leaves the break out. Two breaks in a row give an empty line, and text
// after the last break is dropped: "a\r\n\r\nb" gives "a" and "".
std::vector<std::string> lines_of(const std::string& screen) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = screen.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(screen.substr(start, end - start));
    }
    return lines;
}

TEST(Report, WholeScreen_MatchesGolden) {
    HostMachine host{{}, " ?"};
    EXPECT_EQ(hwprobe::run(), 4);
    EXPECT_EQ(host.machine.output(1), golden_screen("hwprobe_vga_color.txt"));
}

TEST(Report, Table_FixedColumns) {
    const std::vector<std::string> lines = lines_of(screen_for({}, {}));
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[6].size(), 58u);
    EXPECT_EQ(lines[7].size(), 62u);
    // Counted from 1, while string indexes count from 0: column 14 starts at index 13, and the
    // blank before it is at index 12, which is column - 2.
    const size_t columns[] = {14, 22, 34, 40, 48, 56};
    // Six rows, numbered at index 4 and ending in a drive letter: row 10 has to show '3' and "C:".
    for (size_t row = 8; row < 14; ++row) {
        const std::string& line = lines[row];
        EXPECT_EQ(line.size(), 57u) << line;
        EXPECT_EQ(line[4], char('1' + row - 8)) << line;
        EXPECT_EQ(line.find_first_not_of(' ', 13), 13u) << line;
        for (size_t column : columns) {
            // Each column starts after a blank, and the memory and drive columns are filled
            // only in some rows.
            EXPECT_EQ(line[column - 2], ' ') << line << " column " << column;
        }
        EXPECT_EQ(line[36], 'K') << line;
        EXPECT_EQ(line[37], ' ') << line;
        EXPECT_EQ(line.substr(55), std::string(1, char('A' + row - 8)) + ":") << line;
    }
    for (size_t column : columns)
        EXPECT_NE(lines[7][column - 1], ' ') << "header column " << column;
    for (size_t column : columns)
        EXPECT_EQ(lines[6][column - 1], '[') << "parameter column " << column;
}

TEST(Report, Lines_FormatTheCodes) {
    struct Case {
        hwprobe::ProbeCodes codes;
        std::vector<std::string> environment;
        std::vector<std::string> report;
    };
    const std::string long_value(100, 'X');
    // The first six codes appear in the order of the report's lines, and the seventh is the number
    // before the K. That number is padded to four characters but never cut: -1 gives "  -1" and
    // 10000 takes five. A missing COMSPEC prints as (null), an empty one as nothing between the
    // parentheses.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 640, {}},
         {"COMSPEC=C:\\COMMAND.COM"},
         {"A -       Adapter :  1", "C -       Comspec :  2  (C:\\COMMAND.COM)",
          "D -       Monitor :  3", "M -         Mouse :  4", "S - System Memory :  5  ( 640K)",
          "V -  Video Memory :  6"}},
        {{99, 99, 99, 2, 99, 99, 1024, {}},
         {"PATH=C:\\"},
         {"A -       Adapter : 99", "C -       Comspec : 99  ((null))", "D -       Monitor : 99",
          "M -         Mouse :  2", "S - System Memory : 99  (1024K)", "V -  Video Memory : 99"}},
        {{9, 26, 1, 1, 4, 1, 10000, {}},
         {"COMSPEC=" + long_value},
         {"A -       Adapter :  9", "C -       Comspec : 26  (" + long_value + ")",
          "D -       Monitor :  1", "M -         Mouse :  1", "S - System Memory :  4  (10000K)",
          "V -  Video Memory :  1"}},
        {{6, 99, 6, 1, 99, 5, -1, {}},
         {"COMSPEC="},
         {"A -       Adapter :  6", "C -       Comspec : 99  ()", "D -       Monitor :  6",
          "M -         Mouse :  1", "S - System Memory : 99  (  -1K)", "V -  Video Memory :  5"}},
    };
    for (const Case& c : cases) {
        const std::string screen = screen_for(c.codes, c.environment);
        std::vector<std::string> lines = lines_of(screen);
        ASSERT_EQ(lines.size(), 23u);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 16, lines.begin() + 22), c.report);
        EXPECT_EQ(lines[22], "");
        // Checked on the raw screen because lines_of drops an unfinished last line: stray text
        // after the final break would not show up in lines.
        EXPECT_EQ(screen.substr(screen.size() - 4), "\r\n\r\n");
    }
}

} // namespace
