// What batrun hands DOS function 4Bh: the child's path, its command tail, two file control
// blocks and the execute parameter block.
#pragma once

#include "batrun/words.h"
#include "platform/types.h"

namespace batrun {

constexpr uint8_t kPathChars = 63;
constexpr uint8_t kTailChars = 126;

struct ChildPath {
    char text[kPathChars + 1]; // NUL-ended
};

// A far pointer as DOS stores it: offset first.
struct DosPointer {
    uint16_t offset;
    uint16_t segment;
};

// The parameter block of function 4B00h.
struct ExecParameterBlock {
    uint16_t environment_segment;
    DosPointer tail;
    DosPointer fcb1;
    DosPointer fcb2;
};
static_assert(sizeof(ExecParameterBlock) == 14, "DOS reads the block at fixed offsets");

// What batrun hands the child lives in its own process header where it can, so that the block
// it holds while the child runs stays small: the child's command tail over batrun's own, and the
// two file control block areas that DOS filled from batrun's tail and batrun never reads.
constexpr uint16_t kChildTail = platform::ProgramSegmentPrefix::kTailLength;
constexpr uint16_t kFcb1 = 0x5c;
constexpr uint16_t kFcb2 = 0x6c;

// The first 63 characters of word `program` of the tail of `psp`, and a NUL; returns how many.
uint8_t make_child_path(platform::ProgramSegmentPrefix psp, Word program, ChildPath& path);

// Lays out the child's command tail at kChildTail, over the tail of `psp`, as DOS keeps one: a
// length byte, "/c " and word `batch_file` cut to 126 characters, and a carriage return. Word 1
// is overwritten: take the path first.
void make_child_tail(platform::ProgramSegmentPrefix psp, Word batch_file);

// The block for the tail at kChildTail and the areas at kFcb1 and kFcb2 of `psp`.
ExecParameterBlock make_parameter_block(platform::ProgramSegmentPrefix psp);

// DOS function 29h (AX = 2901h) from offset `text` into the area at offset `area`, both in the
// tool's own segment; returns the offset where it stopped.
uint16_t parse_file_name(uint16_t text, uint16_t area);

// DOS function 4B00h; 0 when the child ran, else DOS's error code.
uint16_t load_and_execute(const ChildPath& path, const ExecParameterBlock& block);

} // namespace batrun
