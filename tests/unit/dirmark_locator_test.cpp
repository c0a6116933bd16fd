// Finding the parent's environment block in the arena, and measuring it.
#include "dirmark/locator.h"

#include <gtest/gtest.h>

#include "dirmark_machine.h"
#include "model/arena.h"
#include "tests/case_name.h"

namespace {

using dirmark_test::ArenaCase;
using model::LaidBlock;
using model::Role;

// Each arena case supplies the blocks, what the interpreter's header names and whether an
// environment is to be found; the cases come from a shared list, not from this suite.
class DirmarkArena : public testing::TestWithParam<ArenaCase> {};

TEST_P(DirmarkArena, FindParentEnvironment_TheNamedBlockOrTheFirstAboveThatTheParentOwns) {
    DirmarkMachine host(GetParam().blocks, {}, GetParam().named);
    // The host knows where it laid the environment, so the expected segment comes from the layout
    // itself; 0 stands for not found, both as the return value and in the kept result checked
    // after it.
    const uint16_t expected = GetParam().found ? host.environment() : 0;

    EXPECT_EQ(dirmark::find_parent_environment(), expected);
    EXPECT_EQ(dirmark::parent_environment.environment_segment, expected);
    if (!GetParam().found) {
        // With no environment all three measures have to be 0. The empty request list shows that
        // the capacity call stopped before asking DOS to resize segment 0.
        EXPECT_EQ(dirmark::environment_capacity(), 0);
        EXPECT_EQ(dirmark::environment_used(), 0);
        EXPECT_EQ(dirmark::environment_free(), 0);
        EXPECT_TRUE(host.machine.records().resize_requests.empty()) << "DOS asked about nothing";
    }
    EXPECT_TRUE(host.machine.records().stray_writes.empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, DirmarkArena, testing::ValuesIn(dirmark_test::arena_cases()),
                         CaseName());

struct ListCase {
    const char* name;
    // Cases with NULs inside pass an explicit length, because a std::string built from a plain
    // literal would stop at the first NUL.
    std::string bytes; // from offset 0; the rest of the 64-byte block is 'X'
    // What the interpreter's header names: kNothing forces the walk and its check of the contents,
    // kEnvironment leads straight to the block.
    model::Named named;
    bool found;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class DirmarkWalkList : public testing::TestWithParam<ListCase> {};

// A block that the walk finds is the environment only when it holds a list of NAME=value
// strings; the block the interpreter's header names is taken as it is. A free block follows,
// whose header begins with 'M' and two NULs: a check that ran past the block would end there.
TEST_P(DirmarkWalkList, Find_AWalkTakesOnlyAList) {
    const ListCase& test = GetParam();
    DirmarkMachine host({{Role::kFree, dirmark_test::kProgramSpace},
                         {Role::kInterpreter, dirmark_test::kInterpreter},
                         {Role::kEnvironment, dirmark_test::kEnvironment},
                         {Role::kFree, 3},
                         {Role::kOther, 3, model::kLastBlock}},
                        {}, test.named);
    std::string block = test.bytes;
    // The padding holds no NUL, so a list that is not closed in the case's own bytes stays open to
    // the end of the block. "NoEndWithin" becomes "A=" and 62 'X's; a check running on into the
    // next header would meet 'M' and two NULs there and accept the list.
    block.resize(dirmark_test::kEnvironment * 16u, 'X');
    host.set_block(block);

    EXPECT_EQ(dirmark::find_parent_environment(), test.found ? host.environment() : 0) << test.name;
    // All 64 bytes are compared, padding included, so even a byte changed and left behind past the
    // end of the list would show.
    EXPECT_EQ(host.block(uint32_t(block.size())), block) << test.name << ": the block is read only";
    EXPECT_TRUE(host.machine.records().resize_requests.empty()) << "DOS asked about nothing";
}

const model::Named kWalked = model::Named::kNothing;

// The two edge cases differ by one byte. "ExactlyFull" is 2 + 60 + 2 = 64 bytes, with the closing
// NUL at offset 63, the last one inside. "LastNulOutside" is 2 + 61 + 1 = 64, so offset 63 only
// ends the string and the closing NUL would have to lie at offset 64, in the next header. The last
// case repeats the bytes of "MessagesBlock", refused on a walk, and expects them to be taken when
// the header names the block.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DirmarkWalkList,
    testing::Values(ListCase{"EmptyList", std::string("\0XYZ", 4), kWalked, true},
                    ListCase{"TwoStrings", std::string("A=1\0B=2\0\0", 9), kWalked, true},
                    ListCase{"ValueHoldsEquals", std::string("A=b=c\0\0", 7), kWalked, true},
                    ListCase{"EmptyValue", std::string("A=\0\0", 4), kWalked, true},
                    ListCase{"BytesFrom80h", std::string("A=\x80\xFF\0\0", 6), kWalked, true},
                    ListCase{"SpaceIsNoControl", std::string(" = \0\0", 5), kWalked, true},
                    ListCase{"ExactlyFull", "A=" + std::string(60, 'F') + std::string("\0\0", 2),
                             kWalked, true},
                    ListCase{"ControlByteInValue", std::string("A=\x1F\0\0", 5), kWalked, false},
                    ListCase{"ControlByteInName", std::string("\x01A=1\0\0", 6), kWalked, false},
                    ListCase{"TabInValue", std::string("A=\t\0\0", 5), kWalked, false},
                    ListCase{"EmptyName", std::string("=A\0\0", 4), kWalked, false},
                    ListCase{"EmptyNameLaterEquals", std::string("=A=1\0\0", 6), kWalked, false},
                    ListCase{"NoEquals", std::string("AB\0\0", 4), kWalked, false},
                    ListCase{"SecondStringNoEquals", std::string("A=1\0B\0\0", 7), kWalked, false},
                    ListCase{"NoEndWithin", "A=", kWalked, false},
                    ListCase{"LastNulOutside", "A=" + std::string(61, 'F') + std::string("\0", 1),
                             kWalked, false},
                    ListCase{"MessagesBlock", model::kMessageBytes, kWalked, false},
                    ListCase{"NamedBlockTakenAsItIs", model::kMessageBytes,
                             model::Named::kEnvironment, true}),
    CaseName());

// A field of 0 names no block: the paragraph before segment 0 (the BIOS's, at FFFF:0000) is
// never read as a header, even when its bytes look like one of the parent's.
TEST(DirmarkLocator, Find_AFieldOf0IsWalkedFrom) {
    DirmarkMachine host(dirmark_test::plain_layout(), {}, model::Named::kNothing);
    // A header lies one paragraph below its block, and 0 - 1 wraps to 0xFFFF in 16 bits. The bytes
    // put there carry a valid signature and the parent as owner, so a search that took the field's
    // 0 for a segment would accept them and not reach the real environment.
    model::write_block(
        host.machine.memory(), 0xFFFF,
        {model::kMiddleBlock, host.machine.dos().parent_psp(), dirmark_test::kEnvironment, {}});

    EXPECT_EQ(dirmark::find_parent_environment(), host.environment());
}

TEST(DirmarkLocator, Find_KeepsTheFoundSegmentWhenTheArenaChanges) {
    DirmarkMachine host;
    const uint16_t found = dirmark::find_parent_environment();
    // Stopping here matters: with 0 the next lines would read and write a header at 0xFFFF.
    ASSERT_NE(found, 0);
    model::Block header = model::read_block(host.machine.memory(), uint16_t(found - 1));
    // A fresh search would now pass over this block, as its owner is no longer the parent, so the
    // same answer from the second call can only come from the kept segment.
    header.owner = model::kOtherOwner;
    model::write_block(host.machine.memory(), uint16_t(found - 1), header);

    EXPECT_EQ(dirmark::find_parent_environment(), found);
}

// Only a segment that was found is kept; a 0 must not be, or the second call would miss the block
// that has meanwhile become the parent's.
TEST(DirmarkLocator, Find_AFailedWalkIsMadeAgain) {
    std::vector<LaidBlock> blocks = dirmark_test::plain_layout();
    blocks[2].owner = model::kOtherOwner;
    DirmarkMachine host(blocks);
    ASSERT_EQ(dirmark::find_parent_environment(), 0);
    model::Block header = model::read_block(host.machine.memory(), host.headers[2]);
    header.owner = host.machine.dos().parent_psp();
    model::write_block(host.machine.memory(), host.headers[2], header);

    // The block starts one paragraph after its header, hence the + 1.
    EXPECT_EQ(dirmark::find_parent_environment(), host.headers[2] + 1);
}

struct CapacityCase {
    const char* name;
    std::vector<LaidBlock> blocks;
    model::ResizeOwner owner;
    // In bytes, unlike the next field, and 0xFFF0 at most: 0x1000 paragraphs are 0x10000 bytes,
    // which would wrap to 0 in 16 bits.
    uint16_t capacity;
    uint16_t paragraphs_after; // the block's size when the tool is done
};

void PrintTo(const CapacityCase& c, std::ostream* os) {
    *os << c.name;
}

class DirmarkCapacity : public testing::TestWithParam<CapacityCase> {};

// The capacity is what DOS answers, the parent keeps its block, and a granted request is undone.
TEST_P(DirmarkCapacity, Capacity_FromTheResizeAnswer) {
    const CapacityCase& test = GetParam();
    model::MachineConfig config;
    config.resize_owner = test.owner;
    DirmarkMachine host(test.blocks, config);

    // The test makes no find call first, so measuring has to work without one.
    EXPECT_EQ(dirmark::environment_capacity(), test.capacity);

    const model::Block header =
        model::read_block(host.machine.memory(), uint16_t(host.environment() - 1));
    // Checked for both settings of the resize owner: whichever owner DOS leaves in the header, the
    // parent must own the block at the end, or its environment would no longer count as its own.
    EXPECT_EQ(header.owner, host.machine.dos().parent_psp()) << "owner written back";
    EXPECT_EQ(header.paragraphs, test.paragraphs_after);
    const auto& requests = host.machine.records().resize_requests;
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].segment, host.environment());
    // 0x8000 paragraphs are 512 KB, far more than the block has. When DOS refuses, it reports the
    // largest size possible, and that is the measurement; when it grants, the block has to be
    // shrunk again.
    EXPECT_EQ(requests[0].paragraphs, 0x8000);
    EXPECT_TRUE(host.machine.records().stray_writes.empty());
}

std::vector<CapacityCase> capacity_cases() {
    using dirmark_test::plain_layout;
    using dirmark_test::rest_of_memory;
    // Inserts before the last block, so nested calls lay their free blocks in the order they are
    // applied. A joined block also yields its header's paragraph: 4 + (1 + 0x5B) + (1 + 0x3F) =
    // 0xA0. The - 5 in the cases below is the same sum, 4 for the environment and 1 for the
    // header.
    const auto free_after = [](std::vector<LaidBlock> blocks, uint16_t paragraphs) {
        blocks.insert(blocks.end() - 1, {Role::kFree, paragraphs});
        return blocks;
    };
    std::vector<LaidBlock> broken_after = plain_layout();
    // Neither of the two signatures a DOS memory block can have, so the chain is broken right
    // where the resize would look for free memory.
    broken_after.back().signature = '#';
    std::vector<LaidBlock> granted = plain_layout();
    // Turning the rest of memory into one free block gives DOS enough room to grant the oversized
    // request, the path the other layouts don't reach.
    granted.back() = rest_of_memory({granted.begin(), granted.end() - 1}, Role::kFree);
    return {
        {"RefusedOwnerToCaller", plain_layout(), model::ResizeOwner::kCaller, 64, 4},
        {"RefusedOwnerKept", plain_layout(), model::ResizeOwner::kKept, 64, 4},
        // The free blocks after it join it for good, as DOS makes the block as large as it can.
        {"FreeBlocksJoined", free_after(free_after(plain_layout(), 0x5B), 0x3F),
         model::ResizeOwner::kCaller, 0xA0 * 16, 0xA0},
        {"Paragraphs0FFFh", free_after(plain_layout(), 0xFFF - 5), model::ResizeOwner::kCaller,
         0xFFF0, 0xFFF},
        {"Paragraphs1000hCapped", free_after(plain_layout(), 0x1000 - 5),
         model::ResizeOwner::kCaller, 0xFFF0, 0x1000},
        {"Paragraphs7000hCapped", free_after(plain_layout(), 0x7000 - 5), model::ResizeOwner::kKept,
         0xFFF0, 0x7000},
        // DOS answers error 7, and its BX is no size.
        {"BrokenHeaderAfterIsNoRoom", broken_after, model::ResizeOwner::kCaller, 0, 4},
        {"GrantedShrunkBackOwnerToCaller", granted, model::ResizeOwner::kCaller, 64, 4},
        {"GrantedShrunkBackOwnerKept", granted, model::ResizeOwner::kKept, 64, 4},
    };
}

INSTANTIATE_TEST_SUITE_P(Answers, DirmarkCapacity, testing::ValuesIn(capacity_cases()), CaseName());

TEST(DirmarkLocator, Capacity_GrantedRequestIsShrunkBackAtOnce) {
    std::vector<LaidBlock> blocks = dirmark_test::plain_layout();
    blocks.back() = dirmark_test::rest_of_memory({blocks.begin(), blocks.end() - 1}, Role::kFree);
    DirmarkMachine host(blocks);

    dirmark::environment_capacity();

    const auto& requests = host.machine.records().resize_requests;
    // Exactly two requests, in this order: the oversized one, then one for the 4 paragraphs the
    // block had. Without the second, the parent's environment would go on holding 0x8000
    // paragraphs.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].granted);
    EXPECT_EQ(requests[1].paragraphs, dirmark_test::kEnvironment);
    EXPECT_TRUE(requests[1].granted);
}

struct UsedCase {
    const char* name;
    std::string bytes; // from offset 0; the rest of the 64-byte block is 'X'
    // Counts both the NUL that ends the last string and the one that closes the list; 0 means that
    // no end lies within the block.
    uint16_t used;
};

void PrintTo(const UsedCase& c, std::ostream* os) {
    *os << c.name;
}

class DirmarkUsed : public testing::TestWithParam<UsedCase> {};

TEST_P(DirmarkUsed, Used_UpToTheClosingNul) {
    DirmarkMachine host;
    std::string block = GetParam().bytes;
    block.resize(64, 'X');
    // The next header follows: its name field's NULs would end an unbounded scan.
    host.set_block(block);

    EXPECT_EQ(dirmark::environment_used(), GetParam().used);
    // A used size of 0 is an error and not an empty list, which uses 1. Plain subtraction would
    // call all 64 bytes free in a block whose list has no end.
    EXPECT_EQ(dirmark::environment_free(), GetParam().used == 0 ? 0 : 64 - GetParam().used);
}

// "EmptyList" ends at its first byte, so the two NULs further on must not count. "LastNulOutside"
// has a NUL at offset 62 and padding at 63, which leaves the list open at the block's end.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DirmarkUsed,
    testing::Values(UsedCase{"TwoStrings", std::string("A=1\0B=2\0\0", 9), 9},
                    UsedCase{"OneString22", std::string(22, 'S') + std::string("\0\0", 2), 24},
                    UsedCase{"EmptyList", std::string("\0XYZ\0\0", 6), 1},
                    UsedCase{"ExactlyFull", std::string(62, 'F') + std::string("\0\0", 2), 64},
                    UsedCase{"LastNulOutside", std::string(62, 'F') + std::string("\0", 1), 0},
                    UsedCase{"NoEndWithin", "", 0}),
    CaseName());

} // namespace
