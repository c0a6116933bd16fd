// The DOS memory arena: a chain of 16-byte block headers (MCBs), each followed by its block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dos_layout/dos_layout.h"
#include "model/config.h"
#include "model/memory.h"

namespace model {

using dos_layout::ResizeAnswer;

constexpr char kMiddleBlock = dos_layout::MemoryControlBlock::kSignatureMiddle;
constexpr char kLastBlock = dos_layout::MemoryControlBlock::kSignatureLast;
constexpr uint16_t kFreeOwner = dos_layout::MemoryControlBlock::kFreeOwner;

struct Block {
    char signature = kMiddleBlock;
    uint16_t owner = kFreeOwner; // PSP segment of the owning process
    uint16_t paragraphs = 0;     // excluding the header
    std::string name;            // up to 8 characters, DOS 4 and later
};

// A header read back together with where it lives.
struct ArenaEntry {
    uint16_t mcb_segment;
    Block block;
};

Block read_block(const Memory& memory, uint16_t mcb_segment);
void write_block(Memory& memory, uint16_t mcb_segment, const Block& block);

// Writes `blocks` one after another from `mcb_segment`, exactly as given (signatures included,
// so callers can build broken chains); returns the segment past the last block.
uint16_t write_chain(Memory& memory, uint16_t mcb_segment, const std::vector<Block>& blocks);

// Follows the chain from `first_mcb` up to the 'Z' block or the first header that has neither
// signature (which is included, so callers can see where the chain broke).
std::vector<ArenaEntry> walk_arena(const Memory& memory, uint16_t first_mcb);

uint16_t largest_free_block(const Memory& memory, uint16_t first_mcb);

// First fit; splits the free block it takes. Returns the block's segment (past its header), or
// nothing when no free block is large enough.
std::optional<uint16_t> allocate_block(Memory& memory, uint16_t first_mcb, uint16_t owner,
                                       uint16_t paragraphs, const std::string& name = {});

// DOS function 4Ah on the block at `segment` (past its header), asked by the process `caller`;
// `rule` says whether the caller becomes the block's owner.
ResizeAnswer resize_arena_block(Memory& memory, uint16_t segment, uint16_t paragraphs,
                                uint16_t caller, ResizeOwner rule);

} // namespace model
