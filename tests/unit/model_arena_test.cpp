// The model's arena walk and the largest free block: a chain ends at its 'Z' block or at the first
// broken header, and a broken header's size is nobody's free memory.
#include "model/arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/case_name.h"

namespace {

constexpr uint16_t kFirstMcb = 0x1000;
constexpr uint16_t kOwner = 0x0800;

model::Block block(char signature, uint16_t owner, uint16_t paragraphs) {
    return {signature, owner, paragraphs, {}};
}

struct ChainCase {
    const char* name;
    std::vector<model::Block> chain;
    std::string walked; // the signatures the walk reads, in order
    uint16_t largest_free;
};

const ChainCase kChains[] = {
    {"EndsAtTheLastBlock", {block('M', kOwner, 4), block('Z', model::kFreeOwner, 10)}, "MZ", 10},
    {"StopsAtABrokenHeader",
     {block('M', model::kFreeOwner, 4), block('X', model::kFreeOwner, 0x500),
      block('Z', model::kFreeOwner, 20)},
     "MX",
     4},
    {"BrokenFirstHeader",
     {block('m', model::kFreeOwner, 0x300), block('Z', model::kFreeOwner, 8)},
     "m",
     0},
    {"LastBlockFreeAfterOwned",
     {block('M', kOwner, 4), block('M', model::kFreeOwner, 6), block('M', kOwner, 2),
      block('Z', model::kFreeOwner, 3)},
     "MMMZ",
     6},
};

void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

class Arena : public testing::TestWithParam<ChainCase> {};

TEST_P(Arena, WalkAndLargestFreeBlock_EndAtTheFirstBrokenHeader) {
    const ChainCase& c = GetParam();
    std::vector<model::MemoryRange> strays;
    model::Memory memory(strays);
    model::write_chain(memory, kFirstMcb, c.chain);

    std::string walked;
    for (const model::ArenaEntry& entry : model::walk_arena(memory, kFirstMcb))
        walked += entry.block.signature;

    EXPECT_EQ(walked, c.walked) << c.name;
    EXPECT_EQ(model::largest_free_block(memory, kFirstMcb), c.largest_free) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Chains, Arena, testing::ValuesIn(kChains), CaseName());

} // namespace
