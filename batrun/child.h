// What batrun hands DOS function 4Bh: the child's path, its command tail, two file control
// blocks and the execute parameter block.
#pragma once

#include "batrun/words.h"
#include "dos_layout/dos_layout.h"

namespace batrun {

constexpr uint8_t kPathChars = 63;
constexpr uint8_t kTailChars = 126;

struct ChildPath {
    char text[kPathChars + 1]; // NUL-ended
};

// What batrun hands the child lives in its own process header where it can, so that the block
// it holds while the child runs stays small: the two file control block areas that DOS filled
// from batrun's tail and batrun never reads, and the child's command tail over batrun's own. The
// tail starts one byte early, in the four bytes of the second area that batrun does not hand
// over, so that word 2, which follows at least two bytes of word 1 and separator, only ever
// moves towards the start.
constexpr uint16_t kFcb1 = dos_layout::ProgramSegmentPrefix::kFcb1.offset;
constexpr uint16_t kFcb2 = dos_layout::ProgramSegmentPrefix::kFcb2.offset;
constexpr uint16_t kChildTail = dos_layout::ProgramSegmentPrefix::kTailLength.offset - 1;

// The first 63 characters of `program` and a NUL; returns how many characters.
uint8_t make_child_path(TailWord program, ChildPath& path);

// Lays out a command tail at `area` as DOS keeps one: a length byte, "/c " and `batch_file` cut
// to 126 characters, and a carriage return. `batch_file` may lie in the area itself, from four
// bytes after its start on.
void make_child_tail(TailWord batch_file, char* area);

// The block for the tail at kChildTail and the areas at kFcb1 and kFcb2 of `psp`.
dos_layout::ExecParameterBlock make_parameter_block(uint16_t environment_segment,
                                                    uint16_t psp_segment);

// Fills the areas at kFcb1 and kFcb2 by DOS function 29h (AX = 2901h), the first from the
// child's tail text, the second from where the first stopped.
void parse_file_names();

} // namespace batrun
