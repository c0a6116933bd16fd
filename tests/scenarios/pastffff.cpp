// PASTFFFF.COM: gives its own block, as the last of the arena, a size that runs 10h paragraphs
// past segment FFFFh, asks DOS function 4Ah to grow it by one, shrink it to 1000h paragraphs and
// keep its size, and prints a line for each of what DOS answered; its block header is put back
// after each.
#include "dos_layout/dos_layout.h"
#include "platform/program.h"
#include "platform/services.h"
#include "platform/text_stream.h"
#include "tests/software_interrupt/software_interrupt.h"

namespace {

using dos_layout::MemoryControlBlock;
using platform::CpuRegisters;

constexpr uint16_t kHeaderBytes = 16;
// The block ends at paragraph 10010h.
constexpr uint32_t kEnd = 0x10010;

struct Request {
    const char* format;
    uint16_t paragraphs;
};

} // namespace

int16_t program_main() {
    const uint16_t psp = platform::own_process_header().segment;
    const MemoryControlBlock own{uint16_t(psp - 1)};
    uint8_t saved[kHeaderBytes];
    for (uint16_t i = 0; i < kHeaderBytes; ++i)
        saved[i] = platform::read_byte({own.segment, i});
    const uint16_t size = uint16_t(kEnd - psp);
    // Each line: the carry, the error (0 without carry), whether BX is the block's size, whether
    // the block is still the last, whether it has the size asked for, and whether the arena still
    // ends at 10010h.
    const Request requests[] = {
        {"grow carry %d error %d largest %d last %d granted %d end %d\n", uint16_t(size + 1)},
        {"shrink carry %d error %d largest %d last %d granted %d end %d\n", 0x1000},
        {"keep carry %d error %d largest %d last %d granted %d end %d\n", size},
    };
    for (const Request& request : requests) {
        platform::write_field(own, MemoryControlBlock::kSignature,
                              MemoryControlBlock::kSignatureLast);
        platform::write_field(own, MemoryControlBlock::kSizeParagraphs, size);
        CpuRegisters regs{};
        regs[CpuRegisters::kAx] = 0x4A00;
        regs[CpuRegisters::kBx] = request.paragraphs;
        regs[CpuRegisters::kEs] = psp;
        const bool carry = platform::software_interrupt(0x21, regs);
        const bool last = platform::read_field(own, MemoryControlBlock::kSignature) ==
                          MemoryControlBlock::kSignatureLast;
        const uint16_t after = platform::read_field(own, MemoryControlBlock::kSizeParagraphs);
        const MemoryControlBlock rest{uint16_t(psp + after)};
        const bool rest_to_end = !last &&
                                 platform::read_field(rest, MemoryControlBlock::kSignature) ==
                                     MemoryControlBlock::kSignatureLast &&
                                 platform::read_field(rest, MemoryControlBlock::kOwner) == 0 &&
                                 platform::read_field(rest, MemoryControlBlock::kSizeParagraphs) ==
                                     uint16_t(kEnd - rest.segment - 1);
        for (uint16_t i = 0; i < kHeaderBytes; ++i)
            platform::write_byte({own.segment, i}, saved[i]);
        platform::print(platform::kStandardOutput, request.format, int(carry),
                        carry ? int(regs[CpuRegisters::kAx]) : 0,
                        int(regs[CpuRegisters::kBx] == size), int(last),
                        int(after == request.paragraphs), int(after == size || rest_to_end));
    }
    return 0;
}
