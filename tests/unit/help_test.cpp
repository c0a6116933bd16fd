// What the first word of a command tail is: "/?" (help) or another option "/x" after blanks and
// tabs, then a blank, a tab, a carriage return or the end of the tail; no word; another word.
#include "platform/help.h"

#include <gtest/gtest.h>

#include <string>

#include "host_machine.h"

namespace {

struct HelpCase {
    const char* name;
    std::string tail; // the length byte counts exactly these
    bool asks;
};

TEST(AsksForHelp, OnlySlashQuestionMarkAsTheFirstWord) {
    const HelpCase cases[] = {
        {"alone", "/?", true},
        {"after a blank", " /?", true},
        {"after blanks and tabs", " \t \t/?", true},
        {"then a blank and more", " /? x.bat", true},
        {"then a tab", " /?\tx", true},
        {"then the carriage return", " /?\r", true},
        {"empty", "", false},
        {"blanks only", "   ", false},
        {"slash alone at the end", " /", false},
        {"a letter after it", " /?x", false},
        {"a control byte after it", " /?\x01", false},
        {"a blank inside", " / ?", false},
        {"after a control byte", "\x01/?", false},
        {"the hwprobe selector", " ?", false},
        {"a dash", " -?", false},
        {"the H switch", " /H", false},
        {"second word", " x /?", false},
    };
    for (const HelpCase& c : cases) {
        HostMachine host;
        const uint32_t tail = model::linear(host.machine.dos().program_psp(), 0x80);
        host.machine.memory().write_byte(tail, uint8_t(c.tail.size()));
        host.machine.memory().write_bytes(tail + 1, c.tail + "\r");
        EXPECT_EQ(platform::asks_for_help(), c.asks) << c.name;
    }
}

struct OptionCase {
    const char* name;
    std::string tail;
    char answer;
};

TEST(FirstOption, TheLetterOfAnOptionNoWordOrAnotherWord) {
    const OptionCase cases[] = {
        {"empty", "", platform::kNoWord},
        {"blanks and tabs only", " \t ", platform::kNoWord},
        {"a carriage return first", " \r/Q", platform::kNoWord},
        {"help", " /?", '?'},
        {"an option, as typed", " /Q", 'Q'},
        {"in lower case", "\t/q", 'q'},
        {"then a word", " /H x", 'H'},
        {"then the carriage return", " /Q\r", 'Q'},
        {"a word", " X", platform::kNotAnOption},
        {"an option with more in its word", " /QX", platform::kNotAnOption},
        {"a slash alone", " /", platform::kNotAnOption},
        {"a dash", " -Q", platform::kNotAnOption},
        {"a control byte first", "\x01/Q", platform::kNotAnOption},
    };
    for (const OptionCase& c : cases) {
        HostMachine host{{}, c.tail};
        EXPECT_EQ(platform::first_option(), c.answer) << c.name;
    }
}

// The length byte bounds the tail: what lies past it is not the tail's, and DOS never gives
// more than 127 characters.
TEST(AsksForHelp, TheLengthByteEndsTheTail) {
    HostMachine host;
    const uint32_t tail = model::linear(host.machine.dos().program_psp(), 0x80);
    host.machine.memory().write_bytes(tail, std::string("\x02/?x\r", 5));
    EXPECT_TRUE(platform::asks_for_help()) << "/? is all of a tail of 2";
    host.machine.memory().write_bytes(tail, std::string("\x01/?\r", 4));
    EXPECT_FALSE(platform::asks_for_help()) << "only the slash is in a tail of 1";
    host.machine.memory().write_byte(tail, 0xff);
    host.machine.memory().write_bytes(tail + 1, std::string(125, ' ') + "/?");
    EXPECT_TRUE(platform::asks_for_help()) << "a length byte above 127 reads as 127";
    host.machine.memory().write_bytes(tail + 1, std::string(126, ' ') + "/?");
    EXPECT_FALSE(platform::asks_for_help()) << "the ? lies past the 127th character";
}

} // namespace
