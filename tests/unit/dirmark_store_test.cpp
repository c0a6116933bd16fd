// Setting, replacing and deleting variables in the parent's environment block, in place.
#include "dirmark/store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "dirmark_machine.h"
#include "host_machine.h"
#include "platform/services.h"
#include "tests/case_name.h"

namespace {

using namespace std::string_literals;

struct PutCase {
    const char* name;
    std::string block;   // the block's first bytes; the rest of its capacity is 'X'
    uint16_t paragraphs; // capacity in paragraphs
    std::string text;    // handed to put_variable
    int16_t result;
    std::string after; // the block's first bytes afterwards
    std::string text_after;
    bool free_after = false; // a free block follows, which a refused resize joins to it
};

void PrintTo(const PutCase& c, std::ostream* os) {
    *os << c.name;
}

class DirmarkPut : public testing::TestWithParam<PutCase> {};

TEST_P(DirmarkPut, PutVariable_EditsTheBlockInPlace) {
    const PutCase& test = GetParam();
    model::MachineConfig config;
    config.environment = {};
    using model::Role;
    const std::vector<model::LaidBlock> joined = {{Role::kFree, dirmark_test::kProgramSpace},
                                                  {Role::kInterpreter, dirmark_test::kInterpreter},
                                                  {Role::kEnvironment, test.paragraphs},
                                                  {Role::kFree, 4},
                                                  {Role::kOther, 0x10, model::kLastBlock}};
    DirmarkMachine host(test.free_after ? joined : dirmark_test::plain_layout(test.paragraphs),
                        config);
    std::string block = test.block;
    block.resize(test.paragraphs * 16u, 'X');
    host.set_block(block);
    // The block and what follows it: a refusal leaves both as they were.
    const uint32_t watched = uint32_t(block.size()) + 80;
    const std::string before = host.block(watched);
    std::string text = test.text;

    EXPECT_EQ(dirmark::put_variable(text.data()), test.result);

    EXPECT_EQ(host.block(uint32_t(test.after.size())), test.after);
    EXPECT_EQ(text, test.text_after);
    if (test.result != 0) {
        EXPECT_EQ(host.block(watched), before) << "unchanged when refused";
    }
    EXPECT_TRUE(host.machine.records().stray_writes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirmarkPut,
    testing::Values(
        PutCase{"ReplaceFirst", "A=1\0B=2\0\0"s, 2, "A=3", 0, "B=2\0A=3\0\0"s, "A=3"},
        PutCase{"ReplaceMiddle", "A=1\0B=2\0E=5\0\0"s, 2, "B=9", 0, "A=1\0E=5\0B=9\0\0"s, "B=9"},
        PutCase{"DeleteLast", "A=1\0B=2\0\0"s, 2, "B=", 0, "A=1\0\0=2\0\0"s, "B="},
        PutCase{"EmptyValueAppended", "A=1\0\0"s, 2, "E=", 0, "A=1\0E=\0\0"s, "E="},
        PutCase{"NameUpperCased", "A=1\0PATH=y\0\0"s, 2, "path=x", 0, "A=1\0PATH=x\0\0"s, "PATH=x"},
        PutCase{"StoredLowerCaseNeverMatched", "path=y\0\0"s, 2, "PATH=x", 0, "path=y\0PATH=x\0\0"s,
                "PATH=x"},
        PutCase{"OnlyLettersAToZUpperCased", "\0"s, 2, "`az{\xe4=a", 0, "`AZ{\xe4=a\0\0"s,
                "`AZ{\xe4=a"},
        PutCase{"LongerStoredNameKept", "CWD=\\X\0\0"s, 2, "CW=1", 0, "CWD=\\X\0CW=1\0\0"s, "CW=1"},
        PutCase{"ValueHoldsEquals", "Z=1\0\0"s, 2, "A=b=c", 0, "Z=1\0A=b=c\0\0"s, "A=b=c"},
        PutCase{"NoEqualsAppended", "Z=1\0\0"s, 2, "hello", 0, "Z=1\0hello\0\0"s, "hello"},
        PutCase{"NoEqualsAppendedAgain", "hello\0\0"s, 2, "hello", 0, "hello\0hello\0\0"s, "hello"},
        PutCase{"RepeatedNameFirstRemoved", "A=1\0A=2\0\0"s, 2, "A=3", 0, "A=2\0A=3\0\0"s, "A=3"},
        // Used 15 of 16: the replacement would fill the block exactly, which the room test refuses.
        PutCase{"ReplacementNeverFillsExactly", "B=2222222\0A=1\0\0"s, 1, "a=22", -1,
                "B=2222222\0A=1\0\0"s, "A=22"},
        PutCase{"ReplacementWithRoom", "B=2222222\0A=1\0\0"s, 2, "A=22", 0, "B=2222222\0A=22\0\0"s,
                "A=22"},
        PutCase{"AppendFillsExactly", "B=2\0\0"s, 1, "A=12345678", 0, "B=2\0A=12345678\0\0"s,
                "A=12345678"},
        PutCase{"AppendOneByteTooMany", "B=2\0\0"s, 1, "A=123456789", -1, "B=2\0\0"s,
                "A=123456789"},
        // With no room to replace, a value already stored is left as it is, and that is success.
        PutCase{"DeleteInFullBlockAlreadyEmpty", "B=222222222\0A=\0\0"s, 1, "A=", 0,
                "B=222222222\0A=\0\0"s, "A="},
        PutCase{"FullBlockValueAlreadyStored", "B=22222222\0A=1\0\0"s, 1, "A=1", 0,
                "B=22222222\0A=1\0\0"s, "A=1"},
        PutCase{"FullBlockOtherValueRefused", "B=22222222\0A=1\0\0"s, 1, "A=2", -1,
                "B=22222222\0A=1\0\0"s, "A=2"},
        PutCase{"FullBlockLongerValueRefused", "B=22222222\0A=1\0\0"s, 1, "A=11", -1,
                "B=22222222\0A=1\0\0"s, "A=11"},
        // An empty list: its first byte is NUL, whatever follows.
        PutCase{"EmptyListAppendAtStart", "\0junk\0\0"s, 2, "A=1", 0, "A=1\0\0"s, "A=1"},
        PutCase{"EmptyListFindsNothing", "\0A=1\0\0"s, 2, "A=2", 0, "A=2\0\0"s, "A=2"},
        PutCase{"RemoveOnlyString", "A=1\0\0"s, 2, "A=", 0, "\0=1\0\0"s, "A="},
        PutCase{"NoListEndWithinCapacity", "", 4, "A=1", -1, "XXXX", "A=1"},
        // A refused resize joins the free block after it; its header's owner word of 0 must not
        // be taken for the end of the list.
        PutCase{"NoListEndBeforeJoinedFreeBlock", "", 2, "A=1", -1, "XXXX", "A=1", true}),
    CaseName());

TEST(DirmarkStore, NotFound_NothingChangedNotEvenTheText) {
    std::vector<model::LaidBlock> blocks = dirmark_test::plain_layout();
    blocks[2].owner = model::kOtherOwner;
    DirmarkMachine host(blocks);
    std::string text = "drv=C:";

    EXPECT_EQ(dirmark::put_variable(text.data()), -1);
    EXPECT_EQ(text, "drv=C:");
    EXPECT_TRUE(dirmark::find_variable("COMSPEC").is_null());
    EXPECT_TRUE(host.machine.records().stray_writes.empty());
}

std::optional<std::string> value_of(const char* name) {
    return text_at(dirmark::find_variable(name));
}

TEST(DirmarkStore, FindVariable_FirstEntryOfExactlyThatName) {
    struct Case {
        const char* name;
        std::string block;
        const char* wanted;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"first of two", "A=2\0A=3\0\0"s, "A", "2"},
        {"longer stored name", "CWD=\\X\0\0"s, "CW", std::nullopt},
        {"shorter stored name", "CW=1\0\0"s, "CWD", std::nullopt},
        {"case-sensitive", "cwd=1\0\0"s, "CWD", std::nullopt},
        {"value with equals", "A==b\0\0"s, "A", "=b"},
        {"empty value", "A=\0\0"s, "A", ""},
        {"no equals", "A\0A=1\0\0"s, "A", "1"},
        {"empty list", "\0A=1\0\0"s, "A", std::nullopt},
        {"no list end", std::string(64, 'A'), "A", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirmarkMachine host;
        std::string block = c.block;
        block.resize(64, 'X');
        host.set_block(block);
        EXPECT_EQ(value_of(c.wanted), c.value);
    }
}

// Nothing but the segment is kept between the store's steps: each room test and each look for the
// list's end asks DOS for the block's size again (function 4Ah), so what the store counts is the
// block as it is then, after its own edits and whatever DOS did to it between them.
TEST(DirmarkStore, PutVariable_AsksDosForTheSizeAtEachCount) {
    struct Case {
        const char* name;
        std::string block;
        const char* text;
        size_t resizes;
    };
    const Case cases[] = {
        {"new variable", "A=1\0\0"s, "B=2", 3},
        {"replaced variable", "A=1\0B=2\0\0"s, "A=3", 4},
        {"deleted variable", "A=1\0B=2\0\0"s, "A=", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirmarkMachine host;
        std::string block = c.block;
        block.resize(64, 'X');
        host.set_block(block);
        std::string text = c.text;

        EXPECT_EQ(dirmark::put_variable(text.data()), 0);
        EXPECT_EQ(host.machine.records().resize_requests.size(), c.resizes);
    }
}

} // namespace
