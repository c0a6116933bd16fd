// The DOS memory arena: reading and writing block headers, walking the chain, allocating and
// resizing as DOS does.
#include "model/arena.h"

#include <algorithm>

#include "dos_layout/dos_layout.h"

namespace model {

using dos_layout::MemoryControlBlock;

namespace {

// A chain longer than this has looped back on itself.
constexpr size_t kMaxBlocks = 4096;

bool valid_signature(char signature) {
    return signature == kMiddleBlock || signature == kLastBlock;
}

// Places a free block of everything in [segment, end) that is left after a split, if anything is.
void write_rest(Memory& memory, uint32_t segment, uint32_t end, char signature) {
    if (segment < end)
        write_block(memory, uint16_t(segment),
                    {signature, kFreeOwner, uint16_t(end - segment - 1), {}});
}

} // namespace

Block read_block(const Memory& memory, uint16_t mcb_segment) {
    Block block;
    block.signature =
        static_cast<char>(memory.read_field(mcb_segment, MemoryControlBlock::kSignature));
    block.owner = memory.read_field(mcb_segment, MemoryControlBlock::kOwner);
    block.paragraphs = memory.read_field(mcb_segment, MemoryControlBlock::kSizeParagraphs);
    const std::string name = memory.read_field(mcb_segment, MemoryControlBlock::kName);
    block.name = name.substr(0, name.find('\0'));
    return block;
}

void write_block(Memory& memory, uint16_t mcb_segment, const Block& block) {
    memory.write_field(mcb_segment, MemoryControlBlock::kSignature,
                       static_cast<uint8_t>(block.signature));
    memory.write_field(mcb_segment, MemoryControlBlock::kOwner, block.owner);
    memory.write_field(mcb_segment, MemoryControlBlock::kSizeParagraphs, block.paragraphs);
    std::string name = block.name.substr(0, MemoryControlBlock::kName.bytes);
    name.resize(MemoryControlBlock::kName.bytes, '\0');
    memory.write_field(mcb_segment, MemoryControlBlock::kName, name);
}

uint16_t write_chain(Memory& memory, uint16_t mcb_segment, const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
        write_block(memory, mcb_segment, block);
        mcb_segment = uint16_t(mcb_segment + block.paragraphs + 1);
    }
    return mcb_segment;
}

std::vector<ArenaEntry> walk_arena(const Memory& memory, uint16_t first_mcb) {
    std::vector<ArenaEntry> entries;
    uint32_t segment = first_mcb;
    while (entries.size() < kMaxBlocks && segment * 16u + 16u <= kMemorySize) {
        const Block block = read_block(memory, uint16_t(segment));
        entries.push_back({uint16_t(segment), block});
        if (block.signature != kMiddleBlock) break;
        segment += block.paragraphs + 1u;
    }
    return entries;
}

uint16_t largest_free_block(const Memory& memory, uint16_t first_mcb) {
    uint16_t largest = 0;
    for (const ArenaEntry& entry : walk_arena(memory, first_mcb))
        if (valid_signature(entry.block.signature) && entry.block.owner == kFreeOwner)
            largest = std::max(largest, entry.block.paragraphs);
    return largest;
}

std::optional<uint16_t> allocate_block(Memory& memory, uint16_t first_mcb, uint16_t owner,
                                       uint16_t paragraphs, const std::string& name) {
    for (const ArenaEntry& entry : walk_arena(memory, first_mcb)) {
        const Block& free = entry.block;
        if (!valid_signature(free.signature) || free.owner != kFreeOwner ||
            free.paragraphs < paragraphs)
            continue;
        const uint16_t end = uint16_t(entry.mcb_segment + 1 + free.paragraphs);
        const uint16_t rest = uint16_t(entry.mcb_segment + 1 + paragraphs);
        const char signature = rest < end ? kMiddleBlock : free.signature;
        write_block(memory, entry.mcb_segment, {signature, owner, paragraphs, name});
        write_rest(memory, rest, end, free.signature);
        return uint16_t(entry.mcb_segment + 1);
    }
    return std::nullopt;
}

ResizeAnswer resize_arena_block(Memory& memory, uint16_t segment, uint16_t paragraphs,
                                uint16_t caller, ResizeOwner rule) {
    const uint16_t mcb = uint16_t(segment - 1);
    Block block = read_block(memory, mcb);
    if (!valid_signature(block.signature) || block.owner == kFreeOwner)
        return {dos_layout::kErrorBadBlock, 0};

    // Every free block that follows joins this one before DOS measures; a broken header on the
    // way, or one at or past segment FFFFh, is a trashed arena.
    uint32_t room = block.paragraphs;
    char last = block.signature;
    while (last == kMiddleBlock) {
        const uint32_t next = segment + room;
        if (next >= 0xFFFF) return {dos_layout::kErrorArenaTrashed, 0};
        const Block following = read_block(memory, uint16_t(next));
        if (!valid_signature(following.signature)) return {dos_layout::kErrorArenaTrashed, 0};
        if (following.owner != kFreeOwner) break;
        room += following.paragraphs + 1u;
        last = following.signature;
    }

    // Refused, the block still grows to the largest size it can have. A last block may run past
    // segment FFFFh (measured in DOSBox and DOSBox-X: a shrink leaves a free last block up to the
    // same end, growth is refused with the size it has); a header of what is left that would lie
    // past FFFFh, where no segment reaches, is a trashed arena (unmeasured).
    const bool granted = paragraphs <= room;
    const uint16_t size = granted ? paragraphs : uint16_t(room);
    const uint32_t end = segment + room;
    const uint32_t rest = segment + size;
    if (rest < end && rest > 0xFFFF) return {dos_layout::kErrorArenaTrashed, 0};
    // DOSBox (measured) makes the caller the owner of every block it resizes or refuses, but not
    // of one asked for the size it already has.
    if (rule == ResizeOwner::kCaller && (!granted || size != block.paragraphs))
        block.owner = caller;
    block.signature = rest < end ? kMiddleBlock : last;
    block.paragraphs = size;
    write_block(memory, mcb, block);
    write_rest(memory, rest, end, last);
    return granted ? ResizeAnswer{0, size}
                   : ResizeAnswer{dos_layout::kErrorNoMemory, uint16_t(room)};
}

} // namespace model
