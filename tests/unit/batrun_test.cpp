// The batch launcher's own logic on the host: its words, the child's path and tail, the
// parameter block, and its main routine's two parts up to and through EXEC.
#include <gtest/gtest.h>

#include <cstring>

#include "batrun/batrun.h"
#include "batrun/child.h"
#include "batrun/words.h"
#include "dos_layout/dos_layout.h"
#include "host_machine.h"
#include "model/contract.h"
#include "platform/services.h"
#include "tests/case_name.h"

namespace {

// Checks the launcher's pieces in the order a run uses them: the command tail is split into
// counted words, word 1 becomes the child's path, word 2 becomes the child's tail, and the
// parameter block points at that tail. The builders are pure functions fed from tables, with
// buffers filled with 'x' beforehand so that each terminator seen must have been written. Only the
// last test needs a modelled machine, because it reads a process header and looks at output and
// exec requests.
std::string text_of(batrun::TailWord word) {
    return std::string(word.text, word.length);
}

struct WordsCase {
    const char* name;
    std::string tail;
    uint8_t count;
    std::string first, second;
};

// Failure messages name the case instead of printing its bytes.
void PrintTo(const WordsCase& c, std::ostream* os) {
    *os << c.name;
}

class BatrunWords : public testing::TestWithParam<WordsCase> {};

// The count covers all words in the tail while only two are kept, so a tail of three words gives
// count 3 and the loop still compares just the first two.
TEST_P(BatrunWords, SplitWords_EveryByteUpTo32Separates) {
    const WordsCase& c = GetParam();
    const batrun::TailWords words = batrun::split_words(c.tail.data(), uint8_t(c.tail.size()));
    EXPECT_EQ(words.count, c.count);
    // Only the words the count says were found are filled in.
    for (uint8_t i = 0; i < c.count && i < 2; ++i)
        EXPECT_EQ(text_of(words.first_two[i]), i == 0 ? c.first : c.second) << "word " << i + 1;
}

// With the blank in front this makes 127 characters, the most a DOS command tail can hold.
const std::string kLongWord = std::string(126, 'w');

// The tail with an embedded NUL is built with an explicit length, since the literal would
// otherwise end there, and its literal is split after \x1f because the 'a' would be read as
// another hex digit. Bytes above 127 must be compared unsigned: as signed characters they are
// below 32 and would separate words. The last case has no separator after word 2, so only the
// length ends it.
INSTANTIATE_TEST_SUITE_P(
    Tails, BatrunWords,
    testing::Values(WordsCase{"Empty", "", 0, "", ""},
                    WordsCase{"OnlySeparators", " \t\r\x01 ", 0, "", ""},
                    WordsCase{"OneWord", " y:command.com", 1, "y:command.com", ""},
                    WordsCase{"TwoWords", " y:command.com batchfile.name", 2, "y:command.com",
                              "batchfile.name"},
                    WordsCase{"BlanksTabsAround", "  \ta\t \tb \t ", 2, "a", "b"},
                    WordsCase{"ControlBytesAndNul",
                              std::string("\x1f"
                                          "a\0b\x20",
                                          5),
                              2, "a", "b"},
                    WordsCase{"QuotesAreOrdinary", " c:\\x \"my file.bat\"", 3, "c:\\x", "\"my"},
                    WordsCase{"TwoQuotationMarks", " c:\\x \"\"", 2, "c:\\x", "\"\""},
                    WordsCase{"BytesAbove127", " \xe9t\xe9 \x81\xff", 2, "\xe9t\xe9", "\x81\xff"},
                    WordsCase{"Three", " a b c", 3, "a", "b"},
                    WordsCase{"Fullest127", " " + kLongWord, 1, kLongWord, ""},
                    WordsCase{"WordReachesTheEnd", "a " + std::string(125, 'z'), 2, "a",
                              std::string(125, 'z')}),
    CaseName());

TEST(BatrunChild, MakeChildPath_First63CharactersAndNul) {
    struct Case {
        const char* name;
        std::string word;
        std::string path;
    };
    const Case cases[] = {
        {"example", "y:command.com", "y:command.com"},
        {"one character", "a", "a"},
        {"63", std::string(63, 'p'), std::string(63, 'p')},
        {"64", std::string(64, 'p'), std::string(63, 'p')},
        {"70", std::string(70, 'p'), std::string(63, 'p')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        batrun::ChildPath path;
        // Without this fill, a NUL that happened to be in the buffer could pass for the one the
        // function has to write.
        std::memset(path.text, 'x', sizeof path.text);
        const uint8_t length =
            batrun::make_child_path({c.word.data(), uint8_t(c.word.size())}, path);
        EXPECT_EQ(length, c.path.size());
        // One character more than the path is compared, which takes in the NUL. For a word of 64
        // characters that is 63 characters and the NUL, 64 bytes in all, while the returned length
        // stays 63.
        EXPECT_EQ(std::string(path.text, c.path.size() + 1), c.path + '\0');
    }
}

TEST(BatrunChild, MakeChildTail_PrefixWordCutAndCarriageReturn) {
    struct Case {
        const char* name;
        std::string word;
        std::string text;
    };
    const Case cases[] = {
        {"example", "batchfile.name", "/c batchfile.name"},
        {"two quotation marks", "\"\"", "/c \"\""},
        {"123, just fits", std::string(123, 'b'), "/c " + std::string(123, 'b')},
        {"124, cut", std::string(124, 'b'), "/c " + std::string(123, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char area[128];
        std::memset(area, 'x', sizeof area);
        batrun::make_child_tail({c.word.data(), uint8_t(c.word.size())}, area);
        // The length byte counts the text but not the carriage return. "/c batchfile.name" has 17
        // characters, so 19 bytes are compared; a word of 123 gives 3 + 123 = 126 characters, and
        // with the length byte and the carriage return it fills all 128 bytes.
        EXPECT_EQ(std::string(area, c.text.size() + 2),
                  std::string(1, char(c.text.size())) + c.text + '\r');
    }
}

// In place: the tail is laid out one byte before the tool's own, which it overwrites; word 2
// starts at least two bytes into that tail.
TEST(BatrunChild, MakeChildTail_OverTheToolsOwnTail) {
    struct Case {
        const char* name;
        std::string own_tail;
        std::string text;
    };
    // In the first case word 2 begins at area[4], exactly where it belongs after the new length
    // byte and the three characters "/c ". Further right it has to move down, so a copy running
    // upwards reads each byte before overwriting it.
    const Case cases[] = {
        {"word 2 right after a one-character word 1", "a b.bat", "/c b.bat"},
        {"word 2 far to the right", "       y:command.com        x.bat", "/c x.bat"},
        {"a 127-character tail", "a " + std::string(125, 'q'), "/c " + std::string(123, 'q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char area[1 + 128];
        std::memset(area, 'x', sizeof area);
        char* const own_text = area + 2; // the own length byte at area[1]
        std::memcpy(own_text, c.own_tail.data(), c.own_tail.size());
        const batrun::TailWords words = batrun::split_words(own_text, uint8_t(c.own_tail.size()));
        // The second word is filled in only when at least two were found, so the test has to stop
        // here otherwise.
        ASSERT_EQ(words.count, 2);
        batrun::make_child_tail(words.first_two[1], area);
        EXPECT_EQ(std::string(area, c.text.size() + 2),
                  std::string(1, char(c.text.size())) + c.text + '\r');
    }
}

TEST(BatrunChild, MakeParameterBlock_DosLayout) {
    const dos_layout::ExecParameterBlock block = batrun::make_parameter_block(0x1234, 0xABCD);
    uint8_t bytes[sizeof block];
    std::memcpy(bytes, &block, sizeof block);
    const uint8_t expected[14] = {0x34, 0x12, 0x7F, 0x00, 0xCD, 0xAB, 0x5C,
                                  0x00, 0xCD, 0xAB, 0x6C, 0x00, 0xCD, 0xAB};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 14),
              std::vector<uint8_t>(expected, expected + 14));
}

// The usage ends with a status of its own: a batch file that gave the wrong words must not go on
// as if its batch file had run.
TEST(Batrun, Run_UsageUnlessTwoWords) {
    for (const char* tail : {"", " one", " a b c"}) {
        HostMachine host{{}, tail};
        EXPECT_EQ(batrun::prepare(platform::own_process_header()), 99) << "[" << tail << "]";
        EXPECT_EQ(host.machine.output(platform::kStandardOutput), batrun::kUsage)
            << "[" << tail << "]";
        EXPECT_TRUE(host.machine.records().exec_requests.empty()) << "[" << tail << "]";
    }
}

// What a DOS without file control blocks in the tail leaves: drive 0, eleven blanks.
const std::string kBlankFcb = std::string(1, '\0') + std::string(11, ' ') + std::string(4, '\0');

struct LaunchCase {
    const char* name;
    std::string tail;
    uint16_t exec_error; // what DOS answers the EXEC with
    int16_t status;      // prepare()'s, or launch()'s when prepare() asked for the launch
    std::string path;    // empty: no EXEC
    std::string child_tail;
    std::string err;
};

void PrintTo(const LaunchCase& c, std::ostream* os) {
    *os << c.name;
}

class BatrunLaunch : public testing::TestWithParam<std::tuple<LaunchCase, bool>> {};

// The path, the parameter block and the texts of a failure are batrun's own variables and
// constants, which on the host lie outside the modelled memory that DOS reads; the worst DOS
// changes what the contract allows after each call.
TEST_P(BatrunLaunch, PrepareAndLaunch_ExecAsDosSeesIt) {
    const auto& [c, worst] = GetParam();
    model::MachineConfig config;
    config.exec_error = c.exec_error;
    if (worst) config.contract_changes = model::kEveryChange;
    HostMachine host{config, c.tail};

    int16_t status = batrun::prepare(platform::own_process_header());
    if (status == batrun::kLaunch) status = batrun::launch();

    EXPECT_EQ(status, c.status);
    EXPECT_EQ(host.machine.output(platform::kStandardError), c.err);
    EXPECT_EQ(host.machine.output(platform::kStandardOutput), "");
    const auto& requests = host.machine.records().exec_requests;
    ASSERT_EQ(requests.size(), c.path.empty() ? 0u : 1u);
    if (c.path.empty()) return;
    EXPECT_EQ(requests[0].path, c.path);
    EXPECT_EQ(requests[0].tail, char(c.child_tail.size()) + c.child_tail + '\r');
    EXPECT_EQ(requests[0].environment,
              platform::own_header(dos_layout::ProgramSegmentPrefix::kEnvironmentSegment));
    EXPECT_EQ(requests[0].fcb1, kBlankFcb);
    EXPECT_EQ(requests[0].fcb2, kBlankFcb);
}

const std::string kLongestPath = std::string(63, 'p');

INSTANTIATE_TEST_SUITE_P(
    Tails, BatrunLaunch,
    testing::Combine(
        testing::Values(LaunchCase{"ChildRan", " y:command.com batchfile.name", 0, 0,
                                   "y:command.com", "/c batchfile.name", ""},
                        LaunchCase{"LongestPath", " " + kLongestPath + " x", 0, 0, kLongestPath,
                                   "/c x", ""},
                        LaunchCase{"FileNotFound", " y:command.com x.bat", 2, 2, "y:command.com",
                                   "/c x.bat", "y:command.com: cannot run (file not found)\r\n"},
                        LaunchCase{"BadFormat", " y:command.com x.bat", 11, 11, "y:command.com",
                                   "/c x.bat", "y:command.com: cannot run (bad format)\r\n"},
                        LaunchCase{"AnotherCode", " y:command.com x.bat", 4, 4, "y:command.com",
                                   "/c x.bat", "y:command.com: cannot run (error 4)\r\n"},
                        LaunchCase{"BatchFileRefused", " DEMORUN.BAT z:\\command.com", 0, 11, "",
                                   "", "DEMORUN.BAT: cannot run (batch file)\r\n"},
                        LaunchCase{"PathTooLong", " " + kLongestPath + "q x", 0, 3, "", "",
                                   kLongestPath + "q: cannot run (path too long)\r\n"}),
        testing::Bool()),
    [](const testing::TestParamInfo<BatrunLaunch::ParamType>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "_WorstDos" : "_PlainDos");
    });

} // namespace
