// Splitting the command tail into words.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_machine.h"
#include "platform/services.h"

namespace {

// Reads a modelled process header's command tail word by word and compares the list with what
// DOS-style splitting should give. The machine parameter is unnamed because the reader takes no
// argument; it only makes the caller build a machine first. The loop ends on the return value and
// not on an empty word, since a pair of quotation marks yields a word of no characters.
std::vector<std::string> words_of(const HostMachine&) {
    platform::CommandLine command_line;
    std::vector<std::string> words;
    char word[platform::CommandLine::kWordCapacity];
    while (command_line.next_word(word))
        words.push_back(word);
    return words;
}

TEST(CommandLine, NextWord_SplitsTheDosWay) {
    struct Case {
        std::string tail;
        std::vector<std::string> words;
    };
    // Quotation marks are dropped and only switch blank-splitting off and on, so a"b c"d stays one
    // word, "ab cd". A quotation left open runs to the end of the tail.
    const std::vector<Case> cases = {
        {"", {}},
        {"   \t ", {}},
        {" a", {"a"}},
        {" x a", {"x", "a"}},
        {"\tone\t two  ", {"one", "two"}},
        {" \"a b\" c", {"a b", "c"}},
        {" \"\"", {""}},
        {" \"\" a", {"", "a"}},
        {" a\"b c\"d e", {"ab cd", "e"}},
        {" \"open quote", {"open quote"}},
        {" ?foo", {"?foo"}},
        {std::string(" \xe1x"), {"\xe1x"}},
    };
    for (const Case& c : cases) {
        HostMachine host{{}, c.tail};
        EXPECT_EQ(words_of(host), c.words) << "tail [" << c.tail << "]";
    }
}

// The length byte and the CR are both limits: whichever comes first ends the tail.
TEST(CommandLine, NextWord_StopsAtLengthOrCarriageReturn) {
    HostMachine host;
    const uint16_t psp = host.machine.dos().program_psp();
    // The header holds the length byte at 80h and the text from 81h; writing them separately lets
    // the two disagree.
    const auto set_tail = [&](uint8_t length, std::string text) {
        host.machine.memory().write_byte(model::linear(psp, 0x80), length);
        host.machine.memory().write_bytes(model::linear(psp, 0x81), text);
    };
    // Five characters are " ab c", so the second word loses its 'd'.
    set_tail(5, " ab cd\r");
    EXPECT_EQ(words_of(host), (std::vector<std::string>{"ab", "c"}));
    set_tail(6, " ab\rcd\r");
    EXPECT_EQ(words_of(host), (std::vector<std::string>{"ab"}));
    // A length byte above 127 would read past the header: only 127 characters count.
    set_tail(0xff, " " + std::string(126, 'w') + "xyz");
    // The blank and 126 letters make up the 127, so "xyz" must not appear in the word.
    EXPECT_EQ(words_of(host), (std::vector<std::string>{std::string(126, 'w')}));
}

} // namespace
