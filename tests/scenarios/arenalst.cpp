// ARENALST.COM: lists the DOS memory arena and its parent's process header, then ends with 5, so
// that a launcher's test can read the block its parent holds while it runs, and see that the
// child's exit status is not passed on.
#include "dos_layout/dos_layout.h"
#include "platform/program.h"
#include "platform/services.h"
#include "platform/text_stream.h"
#include "tests/software_interrupt/software_interrupt.h"

namespace {

using dos_layout::FarAddress;
using dos_layout::MemoryControlBlock;
using dos_layout::ProgramSegmentPrefix;

// More blocks than any arena of conventional memory holds: a broken chain ends the walk.
constexpr int kMostBlocks = 1000;
constexpr int16_t kExitStatus = 5;

uint16_t first_block() {
    platform::CpuRegisters regs{};
    regs[platform::CpuRegisters::kAx] = 0x5200; // list of lists; the first MCB is just below
    platform::software_interrupt(0x21, regs);
    return platform::read_word(
        {regs[platform::CpuRegisters::kEs], uint16_t(regs[platform::CpuRegisters::kBx] - 2)});
}

} // namespace

int16_t program_main() {
    const ProgramSegmentPrefix psp = platform::own_process_header();
    platform::print(platform::kStandardOutput, "parent %d\n",
                    int(platform::read_field(psp, ProgramSegmentPrefix::kParentSegment)));
    MemoryControlBlock block{first_block()};
    for (int i = 0; i < kMostBlocks; ++i) {
        const uint8_t signature = platform::read_field(block, MemoryControlBlock::kSignature);
        if (signature != MemoryControlBlock::kSignatureMiddle &&
            signature != MemoryControlBlock::kSignatureLast)
            break;
        const uint16_t size = platform::read_field(block, MemoryControlBlock::kSizeParagraphs);
        platform::print(platform::kStandardOutput, "block %d owner %d size %d\n",
                        int(block.segment),
                        int(platform::read_field(block, MemoryControlBlock::kOwner)), int(size));
        if (signature == MemoryControlBlock::kSignatureLast) break;
        block.segment = uint16_t(block.segment + 1 + size);
    }
    return kExitStatus;
}
