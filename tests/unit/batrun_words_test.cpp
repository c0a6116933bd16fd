// batrun's two-word store: a tail of three or more words is counted, and nothing of the words
// past the second is stored beside the two, where the caller keeps its own data.
#include "batrun/words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace {

constexpr unsigned char kCanary = 0xA5;

// The store as its caller holds it, with canaries on both sides.
struct Guarded {
    unsigned char before[32];
    batrun::TailWords words;
    unsigned char after[128]; // room for the six words past the second of the longest case
};

bool intact(const unsigned char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != kCanary) return false;
    return true;
}

TEST(BatrunWords, SplitWords_NothingStoredPastTheSecondWord) {
    struct Case {
        std::string tail;
        uint8_t count;
        std::string second;
    };
    const Case cases[] = {
        {"a b", 2, "b"},
        {" a bc d", 3, "bc"},
        {" one two three four five six seven eight", 8, "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.tail + "]");
        Guarded guarded;
        std::memset(&guarded, kCanary, sizeof guarded);
        // Built in place: the function writes its result straight into the guarded store.
        const batrun::TailWords& words = *::new (&guarded.words) batrun::TailWords(
            batrun::split_words(c.tail.data(), uint8_t(c.tail.size())));
        EXPECT_TRUE(intact(guarded.before, sizeof guarded.before)) << "before the store";
        EXPECT_TRUE(intact(guarded.after, sizeof guarded.after)) << "past the store";
        EXPECT_EQ(words.count, c.count);
        EXPECT_EQ(std::string(words.first_two[1].text, words.first_two[1].length), c.second);
    }
}

} // namespace
