// The rules that turn what the machine reports into probe codes.
#include "hwprobe/probe_codes.h"

#include <gtest/gtest.h>

#include "tests/hwprobe_cases.h"

namespace {

using hwprobe::kUndetermined;

// One row of the adapter, display and video memory tables. The value is unsigned so that a row can
// fill the high bits, as 0xffc0 does.
struct Case {
    uint16_t value;
    int16_t code;
};

// Bits 0 to 5 stand for codes 1 to 6 and the highest one set decides: 0x03 has bits 0 and 1, so it
// gives 2. Higher bits are ignored, not refused: 0x42 still gives 2 for its bit 1, while 0x40 and
// 0xffc0 have nothing left below bit 6 and are undetermined.
TEST(ProbeCodes, AdapterCode_HighestOfSixBits) {
    for (const Case& c : std::vector<Case>{{0x00, kUndetermined},
                                           {0x01, 1},
                                           {0x03, 2},
                                           {0x04, 3},
                                           {0x08, 4},
                                           {0x10, 5},
                                           {0x20, 6},
                                           {0x42, 2},
                                           {0x3f, 6},
                                           {0x40, kUndetermined},
                                           {0xffc0, kUndetermined}}) {
        EXPECT_EQ(hwprobe::adapter_code_for(c.value), c.code) << "flags 0x" << std::hex << c.value;
    }
}

// The highest of bits 0 to 4 gives codes 1 to 5, except that bits 3 and 4 together give 6. So 0x18
// and 0x1f are 6, while 0x13 stays 5 because bit 3 is clear. The pair must take precedence over
// the single bits, or 0x18 would come out as 5.
TEST(ProbeCodes, DisplayCode_AnalogBothWins) {
    for (const Case& c : std::vector<Case>{{0x00, kUndetermined},
                                           {0x01, 1},
                                           {0x02, 2},
                                           {0x04, 3},
                                           {0x08, 4},
                                           {0x10, 5},
                                           {0x18, 6},
                                           {0x0c, 4},
                                           {0x1f, 6},
                                           {0x13, 5},
                                           {0x20, kUndetermined}}) {
        EXPECT_EQ(hwprobe::display_code_for(c.value), c.code) << "flags 0x" << std::hex << c.value;
    }
}

// The size is read as a bit mask: bits 4 to 9, worth 16 to 512, give codes 1 to 6. Thus 192 = 128
// + 64 gives 4. The 1024 bit does not count, so 1024 alone is undetermined but 1536 = 1024 + 512
// gives 6.
TEST(ProbeCodes, VideoMemoryCode_HighestSizeBit) {
    for (const Case& c : std::vector<Case>{{4, kUndetermined},
                                           {16, 1},
                                           {32, 2},
                                           {64, 3},
                                           {128, 4},
                                           {192, 4},
                                           {256, 5},
                                           {512, 6},
                                           {1024, kUndetermined},
                                           {1536, 6},
                                           {0, kUndetermined}}) {
        EXPECT_EQ(hwprobe::video_memory_code_for(c.value), c.code) << c.value << " KB";
    }
}

// Sizes below 640 are not rounded: 384 and 639 have no code. The comparison above 640 is signed,
// so 32767 gives 4 but the bit pattern 0x8000, here -32768, does not.
TEST(ProbeCodes, SystemMemoryCode_ExactSizesAndAbove640Signed) {
    // The shared Case cannot serve here: its value is unsigned, and a braced -1 would be a
    // narrowing error.
    struct Memory {
        int16_t kb;
        int16_t code;
    };
    for (const Memory& c : std::vector<Memory>{{256, 1},
                                               {512, 2},
                                               {640, 3},
                                               {641, 4},
                                               {704, 4},
                                               {32767, 4},
                                               {639, kUndetermined},
                                               {384, kUndetermined},
                                               {0, kUndetermined},
                                               {-32768, kUndetermined},
                                               {-1, kUndetermined}}) {
        EXPECT_EQ(hwprobe::system_memory_code_for(c.kb), c.code) << c.kb << " KB";
    }
}

// The whole word is compared, so 0xfffe gives 2 just as 0 does.
TEST(ProbeCodes, MouseCode_OnlyFFFFIsADriver) {
    EXPECT_EQ(hwprobe::mouse_code_for(0xffff), 1);
    EXPECT_EQ(hwprobe::mouse_code_for(0), 2);
    EXPECT_EQ(hwprobe::mouse_code_for(0xfffe), 2);
}

// The code is the letter's place in the alphabet. '@', '[', '`' and '{' are the direct neighbours
// of the two letter ranges, and 0xc1 and 0xe3 are 'A' and 'c' with bit 7 set, which a rule that
// dropped that bit would accept.
TEST(ProbeCodes, ComspecCode_LettersOnlyEitherCase) {
    struct Letter {
        uint8_t first;
        int16_t code;
    };
    for (const Letter& c : std::vector<Letter>{{'A', 1},
                                               {'a', 1},
                                               {'C', 3},
                                               {'c', 3},
                                               {'Z', 26},
                                               {'z', 26},
                                               {'\\', kUndetermined},
                                               {'@', kUndetermined},
                                               {'[', kUndetermined},
                                               {'`', kUndetermined},
                                               {'{', kUndetermined},
                                               {'1', kUndetermined},
                                               {0, kUndetermined},
                                               {0xc1, kUndetermined},
                                               {0xe3, kUndetermined}}) {
        // The cast makes the message show a number; a stream prints a uint8_t as a character.
        EXPECT_EQ(hwprobe::comspec_code_for(c.first), c.code)
            << "character 0x" << std::hex << int(c.first);
    }
}

// The flags each modelled card reports give the codes the probe returns for it.
TEST(ProbeCodes, EachCardsFlagsGiveItsCodes) {
    // Ties the three rules to the card table: a change to a rule or to a card's flags must keep
    // both in step.
    for (const hwprobe_cases::Card& c : hwprobe_cases::kCards) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hwprobe::adapter_code_for(c.adapter_flags), c.adapter_code);
        EXPECT_EQ(hwprobe::display_code_for(c.monitor_flags), c.display_code);
        EXPECT_EQ(hwprobe::video_memory_code_for(c.video_memory_kb), c.video_memory_code);
    }
}

} // namespace
