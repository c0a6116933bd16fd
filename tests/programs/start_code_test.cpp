// The start code of every tool, on the modelled PC: where it puts the stack, and what it refuses.
#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>

#include "model/arena.h"
#include "model/environment.h"
#include "program_run.h"
#include "tests/case_name.h"

namespace {

using model::ComStack;
using model::Cpu;

constexpr uint16_t kPspBlockEnd = 0x02;
constexpr uint8_t kUnwritten = 0xA5;

// The paragraphs a program needs from its process header to the end of its stack.
uint16_t paragraphs_needed(const std::string& program) {
    return uint16_t((link_symbol(program, "stack_floor") + 15) / 16);
}

// Leaves the program `paragraphs` of its own in a hole below a block of the interpreter's, the
// way a parent that keeps memory above its child leaves it: the environment goes first into the
// hole, the program gets the rest.
void leave_hole(model::Machine& machine, uint16_t paragraphs) {
    const model::MachineConfig& config = machine.config();
    const size_t environment =
        model::environment_bytes(config.environment, config.program_path, config.dos_major).size();
    const auto hole = model::allocate_block(machine.memory(), machine.dos().first_mcb(),
                                            machine.dos().parent_psp(),
                                            uint16_t((environment + 15) / 16 + 1 + paragraphs));
    ASSERT_TRUE(hole);
    ASSERT_TRUE(model::allocate_block(
        machine.memory(), machine.dos().first_mcb(), machine.dos().parent_psp(),
        model::largest_free_block(machine.memory(), machine.dos().first_mcb())));
    model::Block block = model::read_block(machine.memory(), uint16_t(*hole - 1));
    block.owner = model::kFreeOwner;
    model::write_block(machine.memory(), uint16_t(*hole - 1), block);
}

struct StartCase {
    const char* name;
    const char* program;
    const char* tail;
    ComStack com_stack;
    // The program's block: 0 for all there is, kExactly for just what its data and stack need,
    // another value below 0 for that many paragraphs short of it.
    int32_t paragraphs;
    uint8_t dos_major;
    Cpu cpu;
    uint16_t memory_kb; // DOS 1 has no arena to leave a hole in: a small machine instead
    model::Ending ending;
    uint8_t status;
    const char* err;
};

// A row is known by its name, in test names and failure messages alike.
void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kNoMemory = "Not enough memory\r\n";
constexpr const char* kOldCpu = "Needs an 80386 or later\r\n";
constexpr int32_t kExactly = -0x10000; // exactly what the program needs

// A run, and how deep its stack went below the top of its block.
struct StartRun {
    std::unique_ptr<ProgramRun> run;
    uint32_t stack_depth;
};

StartRun start(const StartCase& c) {
    model::MachineConfig config;
    config.com_stack = c.com_stack;
    config.dos_major = c.dos_major;
    config.cpu = c.cpu;
    config.memory_kb = c.memory_kb;
    StartRun s{std::make_unique<ProgramRun>(config), 0};
    model::Machine& machine = s.run->machine;
    if (c.paragraphs != 0) {
        const int32_t needed = paragraphs_needed(c.program);
        leave_hole(machine, uint16_t(c.paragraphs == kExactly ? needed
                                     : c.paragraphs < 0       ? needed + c.paragraphs
                                                              : c.paragraphs));
    }
    const auto image = program_image(c.program);
    const model::Registers registers = model::load_program(machine, image, c.tail);
    const uint16_t psp = machine.dos().program_psp();
    const uint32_t block =
        uint32_t(machine.memory().read_word(model::linear(psp, kPspBlockEnd)) - psp) * 16;
    // The stack's top: the block's, or in a block of 64 KB the SP DOS gave, aligned (for a .COM
    // that is below DOSBox's zero word).
    const uint32_t top = block < 0x10000 ? block : uint32_t(registers.sp & 0xFFFC);
    // Every byte the stack may take is marked, to see afterwards how deep it went.
    const uint32_t image_end = link_symbol(c.program, "image_end");
    for (uint32_t at = image_end; at < top; ++at)
        machine.memory().write_byte(model::linear(psp, uint16_t(at)), kUnwritten);
    s.run->result = model::execute(machine, registers);
    uint32_t deepest = image_end;
    while (deepest < top &&
           machine.memory().read_byte(model::linear(psp, uint16_t(deepest))) == kUnwritten)
        ++deepest;
    s.stack_depth = top - deepest;
    return s;
}

class StartCode : public testing::TestWithParam<StartCase> {};

TEST_P(StartCode, EndsAsExpectedWithinItsBlock) {
    const StartCase& c = GetParam();
    const StartRun s = start(c);
    const ProgramRun& run = *s.run;
    expect_clean(run, c.name);
    EXPECT_EQ(run.result.ending, c.ending);
    EXPECT_EQ(run.result.exit_status, c.status);
    EXPECT_EQ(run.err(), c.err);
    if (c.ending != model::Ending::kExit || c.status == 255) {
        EXPECT_TRUE(run.out().empty());
        EXPECT_EQ(run.machine.records().mouse_resets, 0u) << "the tool ran after a refusal";
    }
    // The stack the tool gets is the room its link reserved, whatever SP DOS gave it.
    EXPECT_LE(s.stack_depth, link_symbol(c.program, "stack_bytes"));
    RecordProperty("stack_depth", int(s.stack_depth));
}

const StartCase kStartCases[] = {
    {"Block4KbDosBoxStack", "HWPROBE.COM", " a", ComStack::kSegmentTop, 0x100, 5, Cpu::k386, 640,
     model::Ending::kExit, 4, ""},
    {"Block4KbMsDosStack", "HWPROBE.COM", " a", ComStack::kBlockTop, 0x100, 5, Cpu::k386, 640,
     model::Ending::kExit, 4, ""},
    {"Block40KbDosBoxStack", "HWPROBE.COM", " ?", ComStack::kSegmentTop, 0xA00, 5, Cpu::k386, 640,
     model::Ending::kExit, 4, ""},
    {"Block40KbMsDosStack", "HWPROBE.COM", " ?", ComStack::kBlockTop, 0xA00, 5, Cpu::k386, 640,
     model::Ending::kExit, 4, ""},
    {"BlockJustUnder64Kb", "HWPROBE.COM", " ?", ComStack::kSegmentTop, 0xFFF, 5, Cpu::k386, 640,
     model::Ending::kExit, 4, ""},
    {"Block64Kb", "HWPROBE.COM", " ?", ComStack::kSegmentTop, 0x1000, 5, Cpu::k386, 640,
     model::Ending::kExit, 4, ""},
    {"AllMemory", "HWPROBE.COM", " ?", ComStack::kSegmentTop, 0, 5, Cpu::k386, 640,
     model::Ending::kExit, 4, ""},
    {"BlockExactlyEnoughDosBoxStack", "HWPROBE.COM", " ?", ComStack::kSegmentTop, kExactly, 5,
     Cpu::k386, 640, model::Ending::kExit, 4, ""},
    {"BlockExactlyEnoughMsDosStack", "HWPROBE.COM", " ?", ComStack::kBlockTop, kExactly, 5,
     Cpu::k386, 640, model::Ending::kExit, 4, ""},
    {"BlockOneParagraphShortDosBoxStack", "HWPROBE.COM", " ?", ComStack::kSegmentTop, -1, 5,
     Cpu::k386, 640, model::Ending::kExit, 255, kNoMemory},
    {"BlockOneParagraphShortMsDosStack", "HWPROBE.COM", " ?", ComStack::kBlockTop, -1, 5, Cpu::k386,
     640, model::Ending::kExit, 255, kNoMemory},
    {"Dos1", "HWPROBE.COM", " ?", ComStack::kSegmentTop, 0, 1, Cpu::k386, 640,
     model::Ending::kInt20, 0, ""},
    {"Dos1SmallMachine", "HWPROBE.COM", " ?", ComStack::kSegmentTop, 0, 1, Cpu::k386, 64,
     model::Ending::kInt20, 0, ""},
    {"Cpu8086", "HWPROBE.COM", " a", ComStack::kSegmentTop, 0, 5, Cpu::k8086, 640,
     model::Ending::kExit, 255, kOldCpu},
    {"Cpu8086SmallBlock", "HWPROBE.COM", " a", ComStack::kSegmentTop, 0x100, 5, Cpu::k8086, 640,
     model::Ending::kExit, 255, kOldCpu},
    {"Cpu286", "HWPROBE.COM", " a", ComStack::kSegmentTop, 0, 5, Cpu::k286, 640,
     model::Ending::kExit, 255, kOldCpu},
    {"Cpu286SmallBlock", "HWPROBE.COM", " a", ComStack::kSegmentTop, 0x100, 5, Cpu::k286, 640,
     model::Ending::kExit, 255, kOldCpu},
    {"Cpu286TooSmallBlock", "HWPROBE.COM", " a", ComStack::kSegmentTop, -1, 5, Cpu::k286, 640,
     model::Ending::kExit, 255, kOldCpu},
    // Our .EXE asks for exactly its data and stack, and gets its SP from the header.
    {"Exe", "CALLINT.EXE", "", ComStack::kSegmentTop, 0, 5, Cpu::k386, 640, model::Ending::kExit, 1,
     ""},
    {"ExeDos1", "CALLINT.EXE", "", ComStack::kSegmentTop, 0, 1, Cpu::k386, 640,
     model::Ending::kInt20, 0, ""},
    {"ExeCpu8086", "CALLINT.EXE", "", ComStack::kSegmentTop, 0, 5, Cpu::k8086, 640,
     model::Ending::kExit, 255, kOldCpu},
    {"ExeCpu286", "CALLINT.EXE", "", ComStack::kSegmentTop, 0, 5, Cpu::k286, 640,
     model::Ending::kExit, 255, kOldCpu},
};

INSTANTIATE_TEST_SUITE_P(Rows, StartCode, testing::ValuesIn(kStartCases), CaseName());

// DOS starts a .COM in a block of 64 KB with SP=FFFEh, 2 mod 4, and below 64 KB at the block's
// top, 0 mod 16: the compiled code must see the same alignment in both. Its first BIOS call
// shows where its stack is.
TEST(StartCode, CompiledCodeGetsTheStackAlignedTo4) {
    const auto sp_at_memory_size = [](uint16_t paragraphs) {
        model::Machine machine;
        leave_hole(machine, paragraphs);
        uint16_t sp = 0;
        machine.install_handler(0x12, [&sp](model::Registers& regs) {
            sp = regs.sp;
            regs.ax = 640;
        });
        const auto image = program_image("HWPROBE.COM");
        const model::RunResult result =
            model::execute(machine, model::load_program(machine, image, " s"));
        EXPECT_EQ(result.exit_status, 3) << result.message;
        return sp;
    };
    const uint16_t in_64kb = sp_at_memory_size(0x1000);
    const uint16_t below_64kb = sp_at_memory_size(0xFFF);
    EXPECT_EQ(in_64kb % 4, below_64kb % 4) << "SP " << in_64kb << " and " << below_64kb;
}

// Where each DOS puts a .COM's stack: the model's two behaviours, in a block under 64 KB.
TEST(StartCode, LoaderStackPerDos) {
    struct Case {
        const char* name;
        ComStack com_stack;
        uint16_t paragraphs;
        uint16_t sp;
    };
    const Case cases[] = {
        {"DOSBox, 4 KB", ComStack::kSegmentTop, 0x100, 0xFFFE},
        {"MS-DOS, 4 KB", ComStack::kBlockTop, 0x100, 0x0FFE},
        {"DOSBox, 64 KB", ComStack::kSegmentTop, 0x1000, 0xFFFE},
        {"MS-DOS, 64 KB", ComStack::kBlockTop, 0x1000, 0xFFFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::MachineConfig config;
        config.com_stack = c.com_stack;
        model::Machine machine(config);
        leave_hole(machine, c.paragraphs);
        const model::Registers regs = model::load_program(machine, {0xCD, 0x20}, "");
        EXPECT_EQ(regs.sp, c.sp);
        EXPECT_EQ(machine.memory().read_word(model::linear(regs.ss, regs.sp)), 0);
        EXPECT_EQ(machine.memory().read_word(model::linear(regs.cs, kPspBlockEnd)) - regs.cs,
                  c.paragraphs);
    }
}

} // namespace
