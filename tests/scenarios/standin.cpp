// STANDIN.EXE: a stand-in command interpreter for DOSBox scenarios. "STANDIN BYTES PROGRAM" gives
// itself an environment block of BYTES (rounded up to paragraphs) right above its own block,
// copies its variables into it, runs PROGRAM with standard error sent to standard output, and
// then prints the block's variables, one a line, "OWNER SELF" while the block is still ours (or
// "OWNER n" with the process header that owns it now), and "STATUS n" with the program's exit
// status. BYTES 0 runs PROGRAM with no environment at all: its header's field 2Ch is then 0, as a
// DOS 2 primary interpreter's, and no block of its own lies above its block, so a program that
// looks for its parent's environment finds none. Only real DOS provides the services it uses.
#include "dos_layout/dos_layout.h"
#include "platform/command_line.h"
#include "platform/program.h"
#include "platform/services.h"
#include "platform/text_stream.h"
#include "tests/software_interrupt/software_interrupt.h"

namespace {

using dos_layout::FarAddress;
using dos_layout::MemoryControlBlock;
using dos_layout::ProgramSegmentPrefix;
using platform::CpuRegisters;

constexpr uint16_t kAllocationTries = 16;

uint16_t decimal(const char* text) {
    uint16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = uint16_t(value * 10 + (*text - '0'));
    return value;
}

// Issues DOS function AX with BX, CX, DX and ES; prints what failed and returns false on carry.
bool dos(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, CpuRegisters& regs) {
    regs = CpuRegisters{};
    regs[CpuRegisters::kAx] = ax;
    regs[CpuRegisters::kBx] = bx;
    regs[CpuRegisters::kCx] = cx;
    regs[CpuRegisters::kDx] = dx;
    if (!platform::software_interrupt(0x21, regs)) return true;
    platform::print(platform::kStandardOutput, "DOS %d FAILED %d\n", ax >> 8,
                    regs[CpuRegisters::kAx]);
    return false;
}

// Copies our variables, up to and with the closing NUL, into `block` of `bytes`.
void copy_variables(uint16_t block, uint16_t bytes) {
    const ProgramSegmentPrefix psp = platform::own_process_header();
    const FarAddress own = {platform::read_field(psp, ProgramSegmentPrefix::kEnvironmentSegment),
                            0};
    for (uint16_t i = 0; i < bytes; ++i) {
        const uint8_t byte = platform::read_byte(own.advanced(i));
        platform::write_byte({block, i}, byte);
        if (byte == 0 && i > 0 && platform::read_byte(own.advanced(uint16_t(i - 1))) == 0) return;
    }
}

} // namespace

int16_t program_main() {
    const ProgramSegmentPrefix psp = platform::own_process_header();
    platform::CommandLine command_line;
    char size[platform::CommandLine::kWordCapacity];
    char program[platform::CommandLine::kWordCapacity];
    if (!command_line.next_word(size) || !command_line.next_word(program)) return 1;

    CpuRegisters regs;
    const uint16_t paragraphs = uint16_t((decimal(size) + 15) / 16);
    uint16_t block = 0;
    // DOS gives the first free block that fits, which may be a hole below ours: such blocks are
    // kept (they lie where the walk from our block never looks) until one lands right above.
    const uint16_t above =
        uint16_t(platform::read_field(psp, ProgramSegmentPrefix::kBlockEndSegment) + 1);
    for (uint16_t tries = 0; paragraphs != 0 && block != above; ++tries) {
        if (tries == kAllocationTries || !dos(0x4800, paragraphs, 0, 0, regs)) return 1;
        block = regs[CpuRegisters::kAx];
    }
    const uint16_t environment =
        platform::read_field(psp, ProgramSegmentPrefix::kEnvironmentSegment);
    if (paragraphs != 0) copy_variables(block, uint16_t(paragraphs * 16));
    platform::write_field(psp, ProgramSegmentPrefix::kEnvironmentSegment, block);
    if (!dos(0x4600, platform::kStandardOutput, platform::kStandardError, 0, regs)) return 1;

    const char tail[2] = {0, '\r'};
    // The child gets a copy of the environment DOS gave us, named here: DOS would copy the one
    // our field names, which may now be none.
    dos_layout::ExecParameterBlock parameters{
        environment, uint16_t(uintptr_t(tail)), psp.segment, 0x5c, psp.segment, 0x6c, psp.segment};
    regs = CpuRegisters{};
    regs[CpuRegisters::kAx] = 0x4b00;
    regs[CpuRegisters::kDx] = uint16_t(uintptr_t(program));
    regs[CpuRegisters::kBx] = uint16_t(uintptr_t(&parameters));
    if (platform::software_interrupt(0x21, regs)) {
        platform::print(platform::kStandardOutput, "DOS 75 FAILED %d\n", regs[CpuRegisters::kAx]);
        return 1;
    }
    dos(0x4d00, 0, 0, 0, regs);
    const uint16_t status = regs[CpuRegisters::kAx] & 0xff;

    for (FarAddress s = {block, 0}; block != 0 && platform::read_byte(s) != 0;) {
        platform::print(platform::kStandardOutput, "%s\n", s);
        while (platform::read_byte(s) != 0)
            s = s.advanced(1);
        s = s.advanced(1);
    }
    // A program that resized the block through DOS would own it now, and DOS would free it when
    // that program ended.
    if (block != 0) {
        const uint16_t owner = platform::read_field(MemoryControlBlock{uint16_t(block - 1)},
                                                    MemoryControlBlock::kOwner);
        if (owner == psp.segment)
            platform::print(platform::kStandardOutput, "OWNER SELF\n");
        else
            platform::print(platform::kStandardOutput, "OWNER %d\n", owner);
    }
    platform::print(platform::kStandardOutput, "STATUS %d\n", status);
    return 0;
}
