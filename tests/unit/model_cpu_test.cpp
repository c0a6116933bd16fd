// The CPU core: how runs end, the frame an INT pushes, what reaches the program after an
// interrupt, stray writes, offsets past FFFFh and what older CPUs lack.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dos_layout/dos_layout.h"
#include "model/hex.h"
#include "model/loader.h"
#include "model/machine.h"
#include "tests/case_name.h"

namespace {

using Code = std::vector<uint8_t>;
using model::Cpu;
using model::Ending;

// Loads `code` as a .COM and runs it; `change_start` may move the start registers.
model::RunResult run(model::Machine& machine, const Code& code,
                     const std::function<void(model::Registers&)>& change_start = {}) {
    model::Registers start = model::load_program(machine, code, "");
    if (change_start) change_start(start);
    return model::execute(machine, start);
}

// `text` with "PSP" standing for the program's segment, as the model's messages print it.
std::string at_program(std::string text, const model::Machine& machine) {
    if (const size_t psp = text.find("PSP"); psp != std::string::npos)
        text.replace(psp, 3, model::hex(machine.dos().program_psp(), 4));
    return text;
}

struct EndingCase {
    const char* name;
    Code code;
    std::function<void(model::MachineConfig&)> configure;
    Ending ending;
    uint8_t exit_status;
    const char* message; // a part of the message, "" for a clean ending
};

void PrintTo(const EndingCase& test, std::ostream* out) {
    *out << test.name;
}

class CpuEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(CpuEnding, RunProgram_EndsAsTheCodeDoes) {
    const EndingCase& test = GetParam();
    model::MachineConfig config;
    config.instruction_limit = 100'000;
    if (test.configure) test.configure(config);
    model::Machine machine(config);

    const model::RunResult result = run(machine, test.code);

    EXPECT_EQ(result.ending, test.ending) << result.message;
    EXPECT_EQ(result.exit_status, test.exit_status);
    const std::string message = at_program(test.message, machine);
    if (message.empty())
        EXPECT_EQ(result.message, "");
    else
        EXPECT_NE(result.message.find(message), std::string::npos)
            << "message \"" << result.message << "\" lacks \"" << message << "\"";
}

std::string case_name(const testing::TestParamInfo<EndingCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Endings, CpuEnding,
    testing::Values(
        EndingCase{"Exit",
                   {
                       0xB8, 0x2A, 0x4C, // mov ax, 4C2Ah
                       0xCD, 0x21,       // int 21h
                   },
                   nullptr,
                   Ending::kExit,
                   0x2A,
                   ""},
        EndingCase{"Int20", {0xCD, 0x20}, nullptr, Ending::kInt20, 0, ""},
        // A RET from a .COM lands on the INT 20h at PSP:0.
        EndingCase{"ReturnToPsp", {0xC3}, nullptr, Ending::kInt20, 0, ""},
        // DOS 1 has no 4Ch: its start code asks the version, sees AL = 0 and uses int 20h.
        EndingCase{"Dos1",
                   {
                       0xB4, 0x30,       // mov ah, 30h
                       0xCD, 0x21,       // int 21h
                       0x3C, 0x00,       // cmp al, 0
                       0x75, 0x02,       // jne +2
                       0xCD, 0x20,       // int 20h
                       0xB8, 0x01, 0x4C, // mov ax, 4C01h
                       0xCD, 0x21,       // int 21h
                   },
                   [](model::MachineConfig& c) { c.dos_major = 1; },
                   Ending::kInt20,
                   0,
                   ""},
        EndingCase{"FarReturn",
                   {
                       0x0E,             // 0100 push cs
                       0x68, 0x05, 0x01, // 0101 push 0105h
                       0xCB,             // 0104 retf
                       0xCD, 0x20,       // 0105 int 20h
                   },
                   nullptr,
                   Ending::kInt20,
                   0,
                   ""},
        EndingCase{"EndlessLoop",
                   {0xEB, 0xFE},
                   nullptr,
                   Ending::kHang,
                   0,
                   "still running after 100000 instructions at PSP:0100"},
        EndingCase{"HaltWithInterruptsOff",
                   {
                       0xFA, // cli
                       0xF4, // hlt
                   },
                   nullptr,
                   Ending::kHang,
                   0,
                   "HLT with interrupts off at PSP:0101"},
        // The next interrupt would wake the CPU.
        EndingCase{"HaltWithInterruptsOn",
                   {
                       0xFB,       // sti
                       0xF4,       // hlt
                       0xCD, 0x20, // int 20h
                   },
                   nullptr,
                   Ending::kInt20,
                   0,
                   ""},
        EndingCase{"InvalidInstruction", {0x0F, 0xFF}, nullptr, Ending::kFault, 0, "at PSP:0100"},
        EndingCase{"DivideError",
                   {
                       0x31, 0xC0, // xor ax, ax
                       0xF6, 0xF0, // div al
                       0xCD, 0x20, // int 20h
                   },
                   nullptr,
                   Ending::kFault,
                   0,
                   "CPU exception 00h at PSP:0102"},
        EndingCase{"NullMouseVector",
                   {
                       0x31, 0xC0, // xor ax, ax
                       0xCD, 0x33, // int 33h
                       0xCD, 0x20, // int 20h
                   },
                   [](model::MachineConfig& c) { c.mouse_vector_null = true; },
                   Ending::kFault,
                   0,
                   "INT 33h through vector 0000:0000 at PSP:0102"},
        // The one-byte INT 3 goes through vector 3 like any INT.
        EndingCase{"Breakpoint",
                   {0xCC},
                   nullptr,
                   Ending::kFault,
                   0,
                   "no such service: INT 03h AX=0000h, returning to PSP:0101"},
        EndingCase{"UnknownService",
                   {
                       0xB8, 0x00, 0x57, // mov ax, 5700h
                       0xCD, 0x21,       // int 21h
                       0xCD, 0x20,       // int 20h
                   },
                   nullptr,
                   Ending::kFault,
                   0,
                   "no such service: INT 21h AX=5700h, returning to PSP:0105"}),
    case_name);

// Segments CS = DS = ES = SS = the program's, FS = GS = 0: an access fits when one of them holds
// it whole.
INSTANTIATE_TEST_SUITE_P(Offsets, CpuEnding,
                         testing::Values(EndingCase{"ByteAtOffsetFFFF",
                                                    {
                                                        0xA0, 0xFF, 0xFF, // mov al, [FFFFh]
                                                        0xCD, 0x20,       // int 20h
                                                    },
                                                    nullptr,
                                                    Ending::kInt20,
                                                    0,
                                                    ""},
                                         EndingCase{"WordReadAtOffsetFFFF",
                                                    {
                                                        0xA1, 0xFF, 0xFF, // mov ax, [FFFFh]
                                                        0xCD, 0x20,       // int 20h
                                                    },
                                                    nullptr,
                                                    Ending::kFault,
                                                    0,
                                                    "past offset FFFFh, at PSP:0100"},
                                         EndingCase{"WordWriteAtOffsetFFFF",
                                                    {
                                                        0xA3, 0xFF, 0xFF, // mov [FFFFh], ax
                                                        0xCD, 0x20,       // int 20h
                                                    },
                                                    nullptr,
                                                    Ending::kFault,
                                                    0,
                                                    "write of 2 bytes"},
                                         EndingCase{"Offset10000hThroughEbx",
                                                    {
                                                        0x66, 0xBB, 0x00, 0x00, 0x01,
                                                        0x00,             // mov ebx, 10000h
                                                        0x67, 0x8A, 0x03, // mov al, [ebx]
                                                        0xCD, 0x20,       // int 20h
                                                    },
                                                    nullptr,
                                                    Ending::kFault,
                                                    0,
                                                    "read of 1 bytes"},
                                         EndingCase{"FarSegmentThroughFs",
                                                    {
                                                        0xB8, 0x00, 0x90,       // mov ax, 9000h
                                                        0x8E, 0xE0,             // mov fs, ax
                                                        0x64, 0xA0, 0x00, 0x00, // mov al, fs:[0]
                                                        0xCD, 0x20,             // int 20h
                                                    },
                                                    nullptr,
                                                    Ending::kInt20,
                                                    0,
                                                    ""},
                                         EndingCase{"FarSegmentThroughGs",
                                                    {
                                                        0xB8, 0x00, 0x90,       // mov ax, 9000h
                                                        0x8E, 0xE8,             // mov gs, ax
                                                        0x65, 0xA0, 0x00, 0x00, // mov al, gs:[0]
                                                        0xCD, 0x20,             // int 20h
                                                    },
                                                    nullptr,
                                                    Ending::kInt20,
                                                    0,
                                                    ""}),
                         case_name);

struct InstructionCase {
    const char* name;
    Code code; // ended by int 20h when run
    bool on_8086, on_286;
};

void PrintTo(const InstructionCase& test, std::ostream* out) {
    *out << test.name;
}

class CpuInstructionSet : public testing::TestWithParam<InstructionCase> {};

// Only the 386 runs them all; an older CPU would run other code, so the run ends at once.
TEST_P(CpuInstructionSet, RunProgram_RunsOnlyWhatTheCpuHas) {
    const InstructionCase& test = GetParam();
    struct Target {
        const char* what;
        Cpu cpu;
        bool runs;
    };
    for (const Target target :
         {Target{"8086", Cpu::k8086, test.on_8086}, Target{"80286", Cpu::k286, test.on_286},
          Target{"80386", Cpu::k386, true}}) {
        model::MachineConfig config;
        config.cpu = target.cpu;
        model::Machine machine(config);
        Code code = test.code;
        code.insert(code.end(), {0xCD, 0x20});

        const model::RunResult result = run(machine, code);

        const char* what = target.what;
        SCOPED_TRACE(what);
        EXPECT_EQ(result.ending, target.runs ? Ending::kInt20 : Ending::kFault) << result.message;
        if (!target.runs) {
            EXPECT_NE(result.message.find(at_program("lacks, at PSP:0100", machine)),
                      std::string::npos)
                << result.message;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Instructions, CpuInstructionSet,
    testing::Values(
        InstructionCase{"OperandSizePrefix", {0x66, 0x40}, false, false}, // inc eax
                                                                          // mov al, [eax]
        InstructionCase{"AddressSizePrefix", {0x67, 0x8A, 0x00}, false, false},
        // mov al, fs:[bx]
        InstructionCase{"FsPrefix", {0x64, 0x8A, 0x07}, false, false},
        // mov al, gs:[bx]
        InstructionCase{"GsPrefix", {0x65, 0x8A, 0x07}, false, false},
        // movzx ax, al
        InstructionCase{"Movzx", {0x0F, 0xB6, 0xC0}, false, false},
        // smsw ax
        InstructionCase{"Smsw", {0x0F, 0x01, 0xE0}, false, true},
        // push 1234h; pop ax
        InstructionCase{"PushImmediate", {0x68, 0x34, 0x12, 0x58}, false, true},
        // shl ax, 2
        InstructionCase{"ShiftByImmediate", {0xC1, 0xE0, 0x02}, false, true},
        // enter 2, 0; leave
        InstructionCase{"EnterLeave", {0xC8, 0x02, 0x00, 0x00, 0xC9}, false, true},
        // pusha; popa
        InstructionCase{"PushaPopa", {0x60, 0x61}, false, true},
        InstructionCase{"Code8086",
                        {
                            0x26, 0x8A, 0x07, // mov al, es:[bx]
                            0xF3, 0xA4,       // rep movsb
                            0x9C,             // pushf
                            0x9D,             // popf
                        },
                        true,
                        true}),
    CaseName());

// The program's own handler for INT 60h reads the frame the INT pushed and reports it, with
// the flags it runs with, through INT 61h.
TEST(Cpu, Interrupt_PushesFlagsCsAndIpAndClearsIf) {
    const Code code = {
        0xB8, 0x60, 0x25, // 0100 mov ax, 2560h
        0xBA, 0x0F, 0x01, // 0103 mov dx, 010Fh
        0xCD, 0x21,       // 0106 int 21h
        0xF9,             // 0108 stc
        0xCD, 0x60,       // 0109 int 60h
        0xCD, 0x61,       // 010B int 61h
        0xCD, 0x20,       // 010D int 20h
        0x9C,             // 010F pushf
        0x5B,             // 0110 pop bx
        0x89, 0xE5,       // 0111 mov bp, sp
        0x8B, 0x46, 0x00, // 0113 mov ax, [bp]
        0x8B, 0x4E, 0x02, // 0116 mov cx, [bp+2]
        0x8B, 0x56, 0x04, // 0119 mov dx, [bp+4]
        0xCF,             // 011C iret
    };
    struct Case {
        const char* what;
        Cpu cpu;
        uint16_t high_flags; // FLAGS bits 12-15 as the CPU stores them
    };
    for (const Case c : {Case{"8086", Cpu::k8086, 0xF000}, Case{"80286", Cpu::k286, 0},
                         Case{"80386", Cpu::k386, 0}}) {
        const char* what = c.what;
        SCOPED_TRACE(what);
        model::MachineConfig config;
        config.cpu = c.cpu;
        model::Machine machine(config);
        model::Registers seen{};
        machine.install_handler(0x61, [&](model::Registers& regs) { seen = regs; });

        const model::RunResult result = run(machine, code);

        ASSERT_EQ(result.ending, Ending::kInt20) << result.message;
        EXPECT_EQ(seen.ax, 0x010B) << "IP";
        EXPECT_EQ(seen.cx, machine.dos().program_psp()) << "CS";
        EXPECT_EQ(seen.dx,
                  c.high_flags | dos_layout::kInterruptFlag | dos_layout::kCarryFlag | 0x0002)
            << "FLAGS";
        EXPECT_EQ(seen.bx & dos_layout::kInterruptFlag, 0) << "IF in the handler";
        EXPECT_EQ(seen.flags & dos_layout::kInterruptFlag, dos_layout::kInterruptFlag)
            << "IF after the IRET";
        EXPECT_TRUE(machine.records().stray_writes.empty());
    }
}

TEST(Cpu, Interrupt_FrameOutsideTheBlockIsStray) {
    model::Machine machine;
    machine.install_handler(0x61, [&](model::Registers&) { machine.dos().terminate(0); });
    const Code code = {0xCD, 0x61}; // int 61h

    const model::RunResult result = run(machine, code, [](model::Registers& start) {
        start.ss = 0x0100; // below the arena
        start.sp = 0x0100;
    });

    ASSERT_EQ(result.ending, Ending::kExit) << result.message;
    ASSERT_EQ(machine.records().stray_writes.size(), 1u);
    EXPECT_EQ(machine.records().stray_writes[0].address, 0x010FAu);
    EXPECT_EQ(machine.records().stray_writes[0].size, 6u);
}

// What a handler changes, FS, GS, the upper halves and DF included, is the CPU's afterwards.
TEST(Cpu, Interrupt_RegistersTravelBothWays) {
    model::Machine machine;
    std::vector<model::Registers> calls;
    machine.install_handler(0x21, [&](model::Registers& regs) {
        calls.push_back(regs);
        if (calls.size() == 1) {
            regs.ds = 0x1234;
            regs.fs = 0x4545;
            regs.gs = 0x4646;
            regs.upper[3] = 0xBEEF; // EDX
            regs.flags |= dos_layout::kCarryFlag | dos_layout::kDirectionFlag;
        } else {
            machine.dos().terminate(0);
        }
    });
    const Code code = {
        0x66, 0xB8, 0x78, 0x56, 0x34, 0x12, // 0100 mov eax, 12345678h
        0xBB, 0x00, 0x90,                   // 0106 mov bx, 9000h
        0x8E, 0xE3,                         // 0109 mov fs, bx
        0xCD, 0x21,                         // 010B int 21h
        0x8C, 0xDB,                         // 010D mov bx, ds
        0x19, 0xC9,                         // 010F sbb cx, cx
        0xCD, 0x21,                         // 0111 int 21h
    };

    const model::RunResult result = run(machine, code);

    ASSERT_EQ(result.ending, Ending::kExit) << result.message;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].ip, 0x10D);
    EXPECT_EQ(calls[0].ax, 0x5678);
    EXPECT_EQ(calls[0].upper[0], 0x1234);
    EXPECT_EQ(calls[0].fs, 0x9000);
    EXPECT_EQ(calls[1].ip, 0x113);
    EXPECT_EQ(calls[1].sp, calls[0].sp) << "the stack as it was before the first INT";
    EXPECT_EQ(calls[1].bx, 0x1234);
    EXPECT_EQ(calls[1].cx, 0xFFFF);
    EXPECT_EQ(calls[1].fs, 0x4545);
    EXPECT_EQ(calls[1].gs, 0x4646);
    EXPECT_EQ(calls[1].upper[3], 0xBEEF);
    EXPECT_EQ(calls[1].flags & dos_layout::kDirectionFlag, dos_layout::kDirectionFlag);
}

TEST(Cpu, Write_OutsideTheBlockIsStrayUnlessAllowed) {
    const Code code = {
        0xC6, 0x06, 0x00, 0x02, 0x01,             // mov byte [0200h], 1 (the program's block)
        0x31, 0xC0,                               // xor ax, ax
        0x8E, 0xC0,                               // mov es, ax
        0x26, 0xC7, 0x06, 0x00, 0x04, 0x01, 0x00, // mov word es:[0400h], 1 (BIOS data area)
        0xCD, 0x20,                               // int 20h
    };
    model::Machine strict;
    model::Machine lenient;
    lenient.memory().allow_writes(0x400, 0x402);

    ASSERT_EQ(run(strict, code).ending, Ending::kInt20);
    ASSERT_EQ(run(lenient, code).ending, Ending::kInt20);

    ASSERT_EQ(strict.records().stray_writes.size(), 1u);
    EXPECT_EQ(strict.records().stray_writes[0].address, 0x400u);
    EXPECT_EQ(strict.records().stray_writes[0].size, 2u);
    EXPECT_TRUE(lenient.records().stray_writes.empty());
}

struct FlagsCase {
    const char* name;
    Cpu cpu;
    uint8_t high_nibble;
};

void PrintTo(const FlagsCase& test, std::ostream* out) {
    *out << test.name;
}

class CpuFlags : public testing::TestWithParam<FlagsCase> {};

// The classic 386 test: try to set FLAGS bits 12-15 and read back what sticks.
TEST_P(CpuFlags, Pushf_StoresTheBitsOfTheConfiguredCpu) {
    model::MachineConfig config;
    config.cpu = GetParam().cpu;
    model::Machine machine(config);
    const Code code = {
        0x9C,             // pushf
        0x58,             // pop ax
        0x80, 0xCC, 0xF0, // or ah, F0h
        0x50,             // push ax
        0x9D,             // popf
        0x9C,             // pushf
        0x58,             // pop ax
        0x80, 0xE4, 0xF0, // and ah, F0h
        0x88, 0xE0,       // mov al, ah
        0xB4, 0x4C,       // mov ah, 4Ch
        0xCD, 0x21,       // int 21h
    };

    const model::RunResult result = run(machine, code);

    ASSERT_EQ(result.ending, Ending::kExit) << result.message;
    EXPECT_EQ(result.exit_status, GetParam().high_nibble);
}

INSTANTIATE_TEST_SUITE_P(Cpus, CpuFlags,
                         testing::Values(FlagsCase{"Cpu8086", Cpu::k8086, 0xF0},
                                         FlagsCase{"Cpu286", Cpu::k286, 0x00},
                                         FlagsCase{"Cpu386", Cpu::k386, 0x70}),
                         CaseName());

// The timer that interrupts every instruction: its frame lands where SS:SP point between any two
// instructions with IF set, but not right after a load of SS or an STI. Each program moves its
// stack to 0080:1000, the stack EXEC returns on, and back to PSP:0200.
struct TimerCase {
    const char* name;
    Code back; // the way back to the program's own stack, then INT 20h
    bool stray;
};

void PrintTo(const TimerCase& test, std::ostream* out) {
    *out << test.name;
}

class CpuTimer : public testing::TestWithParam<TimerCase> {};

TEST_P(CpuTimer, RunProgram_FrameOnTheStackOfTheMoment) {
    Code code = {
        0xBC, 0x00, 0x02, // mov sp, 0200h
        0x8C, 0xD2,       // mov dx, ss
        0xFA,             // cli
        0xB8, 0x80, 0x00, // mov ax, 0080h
        0x8E, 0xD0,       // mov ss, ax
        0xBC, 0x00, 0x10, // mov sp, 1000h
        0xFB,             // sti
        0x90, 0x90,       // nop, nop: the timer comes on DOS's stack
    };
    code.insert(code.end(), GetParam().back.begin(), GetParam().back.end());
    code.insert(code.end(), {0xCD, 0x20});
    model::MachineConfig config;
    config.timer_every_instruction = true;
    model::Machine machine(config);

    const model::RunResult result = run(machine, code);

    EXPECT_EQ(result.ending, Ending::kInt20) << result.message;
    EXPECT_EQ(!machine.records().stray_writes.empty(), GetParam().stray);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CpuTimer,
    testing::Values(
        TimerCase{"SsThenSp", {0x8E, 0xD2, 0xBC, 0x00, 0x02}, false},
        // Between the two the stack is 0080:0200, which is nobody's.
        TimerCase{"SpThenSs", {0xBC, 0x00, 0x02, 0x8E, 0xD2}, true},
        TimerCase{"SpThenSsWithInterruptsOff", {0xFA, 0xBC, 0x00, 0x02, 0x8E, 0xD2, 0xFB}, false},
        // STI holds the timer off until after the next instruction, here the load of SS, which
        // holds it off once more.
        TimerCase{"SpThenStiThenSs", {0xFA, 0xBC, 0x00, 0x02, 0xFB, 0x8E, 0xD2}, false}),
    CaseName());

} // namespace
