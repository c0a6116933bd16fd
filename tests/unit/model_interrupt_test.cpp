// Interrupt dispatch: the model's services behind their vectors, the program's own handlers in
// front of them, and calls of services the model does not provide.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/loader.h"
#include "model/machine.h"
#include "tests/case_name.h"

namespace {

using Code = std::vector<uint8_t>;

struct PathCase {
    const char* name;
    Code code; // ends with its exit status in AL
    bool writes_vector_table;
    uint8_t exit_status;
};

void PrintTo(const PathCase& test, std::ostream* out) {
    *out << test.name;
}

class InterruptPath : public testing::TestWithParam<PathCase> {};

// INT 10h AX=1A00h answers AL = 1Ah on the VGA; the program's own handler answers 63h.
TEST_P(InterruptPath, RunProgram_TheHandlerTheVectorNamesAnswers) {
    const PathCase& test = GetParam();
    model::Machine machine;
    if (test.writes_vector_table) machine.allow_writes(0x40, 0x44);

    const model::RunResult result = model::run_program(machine, test.code, "");

    ASSERT_EQ(result.ending, model::Ending::kExit) << result.message;
    EXPECT_EQ(result.exit_status, test.exit_status);
    EXPECT_TRUE(machine.records().stray_writes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, InterruptPath,
    testing::Values(
        PathCase{"BuiltInService",
                 {
                     0xB8, 0x00, 0x1A, // 0100 mov ax, 1A00h
                     0xCD, 0x10,       // 0103 int 10h
                     0xB4, 0x4C,       // 0105 mov ah, 4Ch
                     0xCD, 0x21,       // 0107 int 21h
                 },
                 false,
                 0x1A},
        PathCase{"HandlerSetThroughDos",
                 {
                     0xB8, 0x10, 0x25, // 0100 mov ax, 2510h
                     0xBA, 0x11, 0x01, // 0103 mov dx, 0111h
                     0xCD, 0x21,       // 0106 int 21h
                     0xB8, 0x00, 0x1A, // 0108 mov ax, 1A00h
                     0xCD, 0x10,       // 010B int 10h
                     0xB4, 0x4C,       // 010D mov ah, 4Ch
                     0xCD, 0x21,       // 010F int 21h
                     0xB0, 0x63,       // 0111 mov al, 63h
                     0xCF,             // 0113 iret
                 },
                 false,
                 0x63},
        PathCase{"HandlerWrittenIntoTheTable",
                 {
                     0x31, 0xC0,                               // 0100 xor ax, ax
                     0x8E, 0xC0,                               // 0102 mov es, ax
                     0x26, 0xC7, 0x06, 0x40, 0x00, 0x19, 0x01, // 0104 mov es:[40h], 0119h
                     0x26, 0x8C, 0x0E, 0x42, 0x00,             // 010B mov es:[42h], cs
                     0xB8, 0x00, 0x1A,                         // 0110 mov ax, 1A00h
                     0xCD, 0x10,                               // 0113 int 10h
                     0xB4, 0x4C,                               // 0115 mov ah, 4Ch
                     0xCD, 0x21,                               // 0117 int 21h
                     0xB0, 0x63,                               // 0119 mov al, 63h
                     0xCF,                                     // 011B iret
                 },
                 true,
                 0x63},
        // The old vector (from function 35h) kept at 0200h.
        PathCase{"HandlerChainsThroughCall",
                 {
                     0xB8, 0x10, 0x35,             // 0100 mov ax, 3510h
                     0xCD, 0x21,                   // 0103 int 21h
                     0x89, 0x1E, 0x00, 0x02,       // 0105 mov [200h], bx
                     0x8C, 0x06, 0x02, 0x02,       // 0109 mov [202h], es
                     0xB8, 0x10, 0x25,             // 010D mov ax, 2510h
                     0xBA, 0x1E, 0x01,             // 0110 mov dx, 011Eh
                     0xCD, 0x21,                   // 0113 int 21h
                     0xB8, 0x00, 0x1A,             // 0115 mov ax, 1A00h
                     0xCD, 0x10,                   // 0118 int 10h
                     0xB4, 0x4C,                   // 011A mov ah, 4Ch
                     0xCD, 0x21,                   // 011C int 21h
                     0x9C,                         // 011E pushf
                     0x2E, 0xFF, 0x1E, 0x00, 0x02, // 011F call far [cs:200h]
                     0xFE, 0xC0,                   // 0124 inc al
                     0xCF,                         // 0126 iret
                 },
                 false,
                 0x1B},
        // The program asks for AX=0000h, which the model lacks; its handler asks for 1A00h.
        PathCase{"HandlerChainsThroughJump",
                 {
                     0xB8, 0x10, 0x35,             // 0100 mov ax, 3510h
                     0xCD, 0x21,                   // 0103 int 21h
                     0x89, 0x1E, 0x00, 0x02,       // 0105 mov [200h], bx
                     0x8C, 0x06, 0x02, 0x02,       // 0109 mov [202h], es
                     0xB8, 0x10, 0x25,             // 010D mov ax, 2510h
                     0xBA, 0x1D, 0x01,             // 0110 mov dx, 011Dh
                     0xCD, 0x21,                   // 0113 int 21h
                     0x31, 0xC0,                   // 0115 xor ax, ax
                     0xCD, 0x10,                   // 0117 int 10h
                     0xB4, 0x4C,                   // 0119 mov ah, 4Ch
                     0xCD, 0x21,                   // 011B int 21h
                     0xB8, 0x00, 0x1A,             // 011D mov ax, 1A00h
                     0x2E, 0xFF, 0x2E, 0x00, 0x02, // 0120 jmp far [cs:200h]
                 },
                 false,
                 0x1A},
        // A DOS hook that returns DOS's flags: the carry of a refused 47h (drive B:) arrives.
        PathCase{"HandlerChainsAndKeepsTheFlags",
                 {
                     0xB8, 0x21, 0x35,             // 0100 mov ax, 3521h
                     0xCD, 0x21,                   // 0103 int 21h
                     0x89, 0x1E, 0x00, 0x02,       // 0105 mov [200h], bx
                     0x8C, 0x06, 0x02, 0x02,       // 0109 mov [202h], es
                     0xB8, 0x21, 0x25,             // 010D mov ax, 2521h
                     0xBA, 0x25, 0x01,             // 0110 mov dx, 0125h
                     0xCD, 0x21,                   // 0113 int 21h
                     0xF8,                         // 0115 clc
                     0xB4, 0x47,                   // 0116 mov ah, 47h
                     0xB2, 0x02,                   // 0118 mov dl, 2
                     0xBE, 0x00, 0x03,             // 011A mov si, 300h
                     0xCD, 0x21,                   // 011D int 21h
                     0x18, 0xC0,                   // 011F sbb al, al
                     0xB4, 0x4C,                   // 0121 mov ah, 4Ch
                     0xCD, 0x21,                   // 0123 int 21h
                     0x9C,                         // 0125 pushf
                     0x2E, 0xFF, 0x1E, 0x00, 0x02, // 0126 call far [cs:200h]
                     0xCA, 0x02, 0x00,             // 012B retf 2
                 },
                 false,
                 0xFF},
        // The service's carry replaces the caller's in the flags the return restores.
        PathCase{"SuccessClearsCarry",
                 {
                     0xF9,             // 0100 stc
                     0xB4, 0x40,       // 0101 mov ah, 40h
                     0xBB, 0x01, 0x00, // 0103 mov bx, 1
                     0x31, 0xC9,       // 0106 xor cx, cx
                     0xCD, 0x21,       // 0108 int 21h
                     0x18, 0xC0,       // 010A sbb al, al
                     0xB4, 0x4C,       // 010C mov ah, 4Ch
                     0xCD, 0x21,       // 010E int 21h
                 },
                 false,
                 0x00},
        PathCase{"FailureSetsCarry",
                 {
                     0xF8,             // 0100 clc
                     0xB4, 0x47,       // 0101 mov ah, 47h
                     0xB2, 0x02,       // 0103 mov dl, 2
                     0xBE, 0x00, 0x03, // 0105 mov si, 300h
                     0xCD, 0x21,       // 0108 int 21h
                     0x18, 0xC0,       // 010A sbb al, al
                     0xB4, 0x4C,       // 010C mov ah, 4Ch
                     0xCD, 0x21,       // 010E int 21h
                 },
                 false,
                 0xFF}),
    CaseName());

struct AnswerCase {
    const char* name;
    std::function<void(model::MachineConfig&)> configure;
    uint8_t number;
    uint16_t ax;
    uint16_t ax_after;
    const char* fault; // a part of the fault message, "" for an answer
};

void PrintTo(const AnswerCase& test, std::ostream* out) {
    *out << test.name;
}

class InterruptAnswer : public testing::TestWithParam<AnswerCase> {};

// What the model answers is an answer, even "nothing"; what it lacks ends the run.
TEST_P(InterruptAnswer, Interrupt_AnswersOrFaults) {
    const AnswerCase& test = GetParam();
    model::MachineConfig config;
    if (test.configure) test.configure(config);
    model::Machine machine(config);
    model::Registers regs{};
    regs.ax = test.ax;
    regs.bx = 0x0010; // BL = 10h: an EGA information request for AH = 12h

    machine.interrupt(test.number, regs);

    EXPECT_EQ(regs.ax, test.ax_after);
    const std::string& fault = machine.records().fault;
    if (*test.fault == '\0')
        EXPECT_EQ(fault, "");
    else
        EXPECT_NE(fault.find(test.fault), std::string::npos)
            << "fault \"" << fault << "\" lacks \"" << test.fault << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, InterruptAnswer,
    testing::Values(
        AnswerCase{"Dos1LacksTheFunction", [](model::MachineConfig& c) { c.dos_major = 1; }, 0x21,
                   0x30FF, 0x3000, ""},
        AnswerCase{"NoDisplayCombination",
                   [](model::MachineConfig& c) { c.video = model::VideoCard::kCga; }, 0x10, 0x1A00,
                   0x1A00, ""},
        AnswerCase{"NoEgaInformation",
                   [](model::MachineConfig& c) { c.video = model::VideoCard::kCga; }, 0x10, 0x1200,
                   0x1200, ""},
        AnswerCase{"NoMouseDriverReset", [](model::MachineConfig& c) { c.mouse = false; }, 0x33,
                   0x0000, 0x0000, ""},
        AnswerCase{"NoMouseDriverOtherFunction", [](model::MachineConfig& c) { c.mouse = false; },
                   0x33, 0x0003, 0x0003, ""},
        AnswerCase{"UnknownDosFunction", nullptr, 0x21, 0x5700, 0x5700,
                   "no such service: INT 21h AX=5700h"},
        AnswerCase{"UnknownVideoFunction", nullptr, 0x10, 0x0E41, 0x0E41,
                   "no such service: INT 10h AX=0E41h"},
        AnswerCase{"UnknownMouseFunction", nullptr, 0x33, 0x0003, 0x0003,
                   "no such service: INT 33h AX=0003h"},
        AnswerCase{"UnknownInterrupt", nullptr, 0x60, 0x0000, 0x0000,
                   "no such service: INT 60h AX=0000h"}),
    CaseName());

TEST(Interrupt, Unknown_ExpectedByTheTestIsOnlyRecorded) {
    model::Machine machine;
    machine.expect_unknown_services();
    model::Registers regs{};
    regs.ax = 0x5700;

    machine.interrupt(0x21, regs);

    EXPECT_EQ(machine.records().fault, "");
    ASSERT_EQ(machine.records().unknown_services.size(), 1u);
    EXPECT_EQ(machine.records().unknown_services[0].number, 0x21);
    EXPECT_EQ(machine.records().unknown_services[0].ax, 0x5700);
}

// Without a CPU only the model's own service can answer.
TEST(Interrupt, Interrupt_VectorOffTheServiceNeedsACpu) {
    model::Machine machine;
    machine.set_vector(0x10, {0x1234, 0x0000});
    model::Registers regs{};
    regs.ax = 0x1A00;

    machine.interrupt(0x10, regs);

    EXPECT_EQ(regs.ax, 0x1A00);
    EXPECT_NE(machine.records().fault.find("INT 10h through vector 1234:0000"), std::string::npos)
        << machine.records().fault;
}

} // namespace
