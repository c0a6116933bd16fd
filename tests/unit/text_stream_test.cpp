// The formatter and the text streams that every tool writes through.
#include "dos_layout/dos_layout.h"
#include "platform/text_stream.h"

#include <gtest/gtest.h>

#include "host_machine.h"
#include "hwprobe/own_environment.h"
#include "platform/packed_text.h"
#include "platform/services.h"

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with empty output. The two
// variables supply far strings for %s, one with text and one with an empty value.
class Print : public ::testing::Test {
protected:
    std::string written() const { return host.machine.output(platform::kStandardOutput); }

    HostMachine host{with_environment({"EMPTY=", "TEXT=C:\\COMMAND.COM"})};
    static constexpr uint16_t out = platform::kStandardOutput;
};

// The width is a minimum and the minus sign counts towards it: with "%2d", 5 gets one blank, -5
// fills the field exactly and -12 widens it to three. The values -32768 and 32767 are the ends of
// a 16-bit int.
TEST_F(Print, Numbers_RightAlignedAndWidened) {
    struct Case {
        const char* format;
        int value;
        const char* text;
    };
    for (const Case& c :
         {Case{"%2d", 5, " 5"}, Case{"%2d", 99, "99"}, Case{"%2d", 100, "100"},
          Case{"%2d", 0, " 0"}, Case{"%2d", -5, "-5"}, Case{"%2d", -12, "-12"},
          Case{"%4d", 640, " 640"}, Case{"%4d", 1024, "1024"}, Case{"%4d", 10000, "10000"},
          Case{"%4d", -1, "  -1"}, Case{"%4d", -32768, "-32768"}, Case{"%4d", 32767, "32767"},
          Case{"%d", 7, "7"}, Case{"[%2d]", 3, "[ 3]"}}) {
        // A new machine for each case, so its output holds that case's text alone. It hides the
        // fixture's host, which written() would still read.
        HostMachine host;
        platform::print(platform::kStandardOutput, c.format, c.value);
        EXPECT_EQ(host.machine.output(1), c.text) << c.format << " of " << c.value;
    }
}

TEST_F(Print, Text_FarValueOrNull) {
    // A variable that is found but empty prints nothing, while a default far address prints
    // "(null)": the two must stay distinct.
    platform::print(out, "(%s)(%s)(%s)", hwprobe::find_environment_variable("TEXT"),
                    hwprobe::find_environment_variable("EMPTY"), dos_layout::FarAddress{});
    EXPECT_EQ(written(), "(C:\\COMMAND.COM)()((null))");
}

TEST_F(Print, LineFeeds_LeaveAsCarriageReturnLineFeed) {
    // Covers a line feed at the very start and two in a row: each one gets its own carriage
    // return.
    platform::print(out, "\nab\n\nc");
    EXPECT_EQ(written(), "\r\nab\r\n\r\nc");
}

// The plain writer converts line ends and nothing else: a '%' is a character like any other.
TEST_F(Print, WriteText_LineFeedsOnly) {
    platform::write_text(out, "\n50%d\n");
    EXPECT_EQ(written(), "\r\n50%d\r\n");
}

TEST_F(Print, PackedBlanks_Unpacked) {
    static constexpr const char* kPieces[] = {"a  b", "   ", "c d", "       ", "e", " "};
    // The size is a template argument, so it is worked out at compile time, and both calls must be
    // given the same pieces.
    static constexpr auto kPacked = platform::packed<platform::packed_size(kPieces)>(kPieces);
    // Ten bytes for a, run, b, run, c, run, d, run, e, run, and one for the closing NUL. Even a
    // single blank counts as a run.
    static_assert(platform::packed_size(kPieces) == 11, "each run of blanks packs to one byte");
    platform::print(out, kPacked.bytes);
    EXPECT_EQ(written(), "a  b   c d       e ");
}

// A run longer than one byte can count is packed in pieces.
TEST_F(Print, PackedBlanks_LongRun) {
    static const std::string kBlanks(300, ' ');
    // The literals between the brackets have no commas, so they join into one piece of 347 blanks,
    // more than the 255 one byte can count.
    static constexpr const char* kPieces[] = {
        "[",
        "                                                                                        "
        "                                                                                        "
        "                                                                                        "
        "                                                                                   ",
        "]"};
    static constexpr auto kPacked = platform::packed<platform::packed_size(kPieces)>(kPieces);
    platform::print(out, kPacked.bytes);
    EXPECT_EQ(written(), "[" + std::string(347, ' ') + "]");
}

// Handle 2 is standard error and handle 1 standard output. The line feed is converted on standard
// error as well.
TEST(TextStream, Handle_ChoosesTheStream) {
    HostMachine host;
    platform::print(platform::kStandardError, "to error\n");
    platform::print(platform::kStandardOutput, "to output");
    EXPECT_EQ(host.machine.output(2), "to error\r\n");
    EXPECT_EQ(host.machine.output(1), "to output");
}

TEST(TextStream, FailingHandle_IsDropped) {
    model::MachineConfig config;
    // Writes to handle 1, standard output, fail on this machine. The print call must still return,
    // with nothing recorded as output.
    config.failing_handles = {1};
    HostMachine host{config};
    platform::print(platform::kStandardOutput, "lost\n");
    EXPECT_TRUE(host.machine.output(1).empty());
}

} // namespace
