// HOLERUN.EXE: runs a program in a hole of the given size below a block of known bytes and
// reports every byte of that block that changed meanwhile, up to where the program's stack
// segment could reach.
//
//   HOLERUN KB PROGRAM REPORT [ARGUMENT...]
//
// The program's standard output goes to NUL. Writes "HOLE" lines into the file REPORT, which it
// creates itself and closes before it ends. The lines: "HOLE exec E" (the DOS error of 4Bh, 0
// when it ran), "HOLE status N", "HOLE psp SEGMENT" (the program's process header), one "HOLE
// changed PARAGRAPH BYTE VALUE" per changed byte (the first 16), PARAGRAPH counted from the
// program's process header, and "HOLE changes N"; or "HOLE layout" and the segments DOS gave. Exit
// status: 0, or 1 for a bad command line or a report it cannot create, 2 when the hole and the
// block above it do not lie one after the other, 3 when the program's process header is not in the
// hole.
#include "dos_layout/dos_layout.h"
#include "platform/command_line.h"
#include "platform/program.h"
#include "platform/services.h"
#include "platform/text_stream.h"
#include "tests/software_interrupt/software_interrupt.h"

namespace {

using platform::CpuRegisters;

constexpr uint16_t kSegmentParagraphs = 0x1000;
// DOS may put the child's environment first into the hole: its process header lies that much
// higher, and so does the end of its stack segment.
constexpr uint16_t kEnvironmentRoom = 0x100;
constexpr uint16_t kInt20 = 0x20CD;
constexpr uint16_t kShownChanges = 16;

// Issues interrupt 21h with `regs`: 0, or the error code in AX when DOS set the carry flag.
uint16_t dos(CpuRegisters& regs) {
    return platform::software_interrupt(0x21, regs) ? regs[CpuRegisters::kAx] : 0;
}

// DOS function `function` with BX = `bx`; returns the carry result and leaves AX and BX.
uint16_t dos(uint8_t function, uint16_t bx, uint16_t& ax, uint16_t& bx_out) {
    CpuRegisters regs{};
    regs.high(CpuRegisters::kAx) = function;
    regs[CpuRegisters::kBx] = bx;
    const uint16_t result = dos(regs);
    ax = regs[CpuRegisters::kAx];
    bx_out = regs[CpuRegisters::kBx];
    return result;
}

// Function 48h; the block's segment, or 0.
uint16_t allocate(uint16_t paragraphs) {
    uint16_t segment, bx;
    return dos(0x48, paragraphs, segment, bx) == 0 ? segment : 0;
}

void release(uint16_t segment) {
    CpuRegisters regs{};
    regs.high(CpuRegisters::kAx) = 0x49;
    regs[CpuRegisters::kEs] = segment;
    dos(regs);
}

// Never 0, so that a word DOS clears shows; it varies, so that a shifted copy shows too.
uint8_t pattern(uint16_t segment, uint16_t offset) {
    return uint8_t(0x80 | (segment ^ offset));
}

// Function 46h: handle `target` refers to what handle `source` does.
void force_duplicate(uint16_t source, uint16_t target) {
    CpuRegisters regs{};
    regs.high(CpuRegisters::kAx) = 0x46;
    regs[CpuRegisters::kBx] = source;
    regs[CpuRegisters::kCx] = target;
    dos(regs);
}

// Opens (function 3Dh, for reading) or creates (3Ch) the file `name` and returns its handle, or
// 0 when DOS refused.
uint16_t open_file(uint8_t function, const char* name) {
    CpuRegisters regs{};
    regs.high(CpuRegisters::kAx) = function;
    regs[CpuRegisters::kDx] = uint16_t(reinterpret_cast<uintptr_t>(name));
    if (dos(regs) != 0) return 0;
    return regs[CpuRegisters::kAx];
}

uint16_t near_offset(const void* p) {
    return uint16_t(reinterpret_cast<uintptr_t>(p));
}

// Runs the program `path` with the command tail `tail` in a hole of `kb` KB and writes into
// `report` what changed above it; returns HOLERUN's exit status.
int16_t run_in_hole(uint16_t report, uint16_t kb, const char* path, const char* tail,
                    dos_layout::ProgramSegmentPrefix psp) {
    // The hole and the fence above it, one after the other; the hole is freed again, so that
    // DOS gives it to the child as the largest free block.
    const uint16_t hole_paragraphs = uint16_t(kb * 64);
    const uint16_t hole = allocate(hole_paragraphs);
    uint16_t ax, largest;
    dos(0x48, 0xFFFF, ax, largest);
    const uint16_t fence = allocate(largest);
    if (hole == 0 || fence != hole + hole_paragraphs + 1 ||
        largest < kSegmentParagraphs + kEnvironmentRoom) {
        platform::print(report, "HOLE layout %d %d %d\n", hole, fence, largest);
        return 2;
    }
    const uint16_t end = uint16_t(hole + kSegmentParagraphs + kEnvironmentRoom);
    for (uint16_t segment = fence; segment != end; ++segment)
        for (uint16_t offset = 0; offset < dos_layout::kParagraphBytes; ++offset)
            platform::write_byte({segment, offset}, pattern(segment, offset));
    release(hole);

    const dos_layout::ExecParameterBlock block{
        0, near_offset(tail), psp.segment, 0x5C, psp.segment, 0x6C, psp.segment};
    CpuRegisters regs{};
    regs.high(CpuRegisters::kAx) = 0x4B;
    regs[CpuRegisters::kDx] = near_offset(path);
    regs[CpuRegisters::kBx] = near_offset(&block);
    // The program writes to NUL: what it prints is not what this checks. The child inherits the
    // handle; ours needs it no more.
    if (const uint16_t null = open_file(0x3D, "NUL"); null != 0)
        force_duplicate(null, platform::kStandardOutput);
    const uint16_t exec_error = dos(regs);
    platform::print(report, "HOLE exec %d\n", exec_error);
    regs.high(CpuRegisters::kAx) = 0x4D;
    dos(regs);
    platform::print(report, "HOLE status %d\n", regs.low(CpuRegisters::kAx));

    // The child's process header: the first paragraph of the hole that begins with INT 20h and
    // names us as its parent.
    uint16_t child = hole;
    while (child != fence &&
           (platform::read_word({child, 0}) != kInt20 ||
            platform::read_field(dos_layout::ProgramSegmentPrefix{child},
                                 dos_layout::ProgramSegmentPrefix::kParentSegment) != psp.segment))
        ++child;
    if (child == fence) return 3;

    platform::print(report, "HOLE psp %d\n", child);
    uint16_t changes = 0;
    for (uint16_t segment = fence; segment != end; ++segment)
        for (uint16_t offset = 0; offset < dos_layout::kParagraphBytes; ++offset) {
            const uint8_t value = platform::read_byte({segment, offset});
            if (value == pattern(segment, offset)) continue;
            if (changes++ < kShownChanges)
                platform::print(report, "HOLE changed %d %d %d\n", segment - child, offset, value);
        }
    platform::print(report, "HOLE changes %d\n", changes);
    return 0;
}

// Function 3Eh: HOLERUN closes its report itself rather than leave it to DOS as it ends.
void close_file(uint16_t handle) {
    CpuRegisters regs{};
    regs.high(CpuRegisters::kAx) = 0x3E;
    regs[CpuRegisters::kBx] = handle;
    dos(regs);
}

} // namespace

int16_t program_main() {
    const dos_layout::ProgramSegmentPrefix psp = platform::own_process_header();
    platform::CommandLine command_line;
    char word[platform::CommandLine::kWordCapacity];
    uint16_t kb = 0;
    if (!command_line.next_word(word)) return 1;
    for (const char* c = word; *c >= '0' && *c <= '9'; ++c)
        kb = uint16_t(kb * 10 + (*c - '0'));
    char path[platform::CommandLine::kWordCapacity];
    if (kb == 0 || kb >= 64 || !command_line.next_word(path) || !command_line.next_word(word))
        return 1;
    const uint16_t report = open_file(0x3C, word);
    if (report == 0) return 1;
    // The child's tail: the remaining words, each after a blank, then CR. Each word stood after
    // a blank in our own tail as well, so the tail fits.
    char tail[1 + platform::CommandLine::kWordCapacity];
    uint8_t length = 0;
    while (command_line.next_word(word)) {
        tail[1 + length++] = ' ';
        for (const char* c = word; *c != '\0'; ++c)
            tail[1 + length++] = *c;
    }
    tail[0] = char(length);
    tail[1 + length] = '\r';

    const int16_t status = run_in_hole(report, kb, path, tail, psp);
    close_file(report);
    return status;
}
