// The general interrupt routine and the mouse reset in real mode, against handlers that leave
// the CPU in disorder.
#include "dos_layout/dos_layout.h"
#include "program_run.h"
#include "tests/interrupt_answer.h"

namespace {

constexpr uint8_t kTestInterrupt = 0x60;
constexpr uint8_t kMouseInterrupt = 0x33;

struct Seen {
    model::Registers regs{};
    int calls = 0;
};

// The handler of `number` answers AX = `ax` with `carry`, fixed values in the other registers,
// and leaves SS, SP, BP and DS pointing elsewhere: the caller must get its own back.
std::unique_ptr<ProgramRun> run_case(const char* letter, uint16_t ax, bool carry, Seen& seen,
                                     uint8_t number = kTestInterrupt) {
    return run_program("CALLINT.EXE", std::string(" ") + letter, {},
                       [&seen, ax, carry, number](model::Machine& machine, model::Registers&) {
                           machine.install_handler(number,
                                                   [&seen, ax, carry](model::Registers& regs) {
                                                       seen.regs = regs;
                                                       ++seen.calls;
                                                       answer_in_disorder(regs, ax, carry);
                                                   });
                       });
}

// The record as CALLINT prints it after the handler's answer: the caller's DS, then ES, SI, DI,
// AX, BX, CX, DX, then DH and DL through the byte views.
std::string record(uint16_t psp, uint16_t ax) {
    return std::to_string(psp) + " 17476 4369 8738 " + std::to_string(ax) +
           " 4660 22136 39612 154 188\r\n";
}

TEST(SoftwareInterruptProgram, CarryAndRecord) {
    struct Case {
        const char* name;
        uint16_t ax;
        bool carry;
        std::string result;
    };
    const Case cases[] = {
        {"clear carry", 0x0005, false, "0"},
        {"set carry", 0x0002, true, "1"},
        {"set carry, AX 0", 0x0000, true, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        const auto run = run_case("r", c.ax, c.carry, seen);
        expect_clean(*run, c.name);
        EXPECT_EQ(run->result.ending, model::Ending::kExit);
        EXPECT_EQ(seen.calls, 1);
        const uint16_t psp = run->machine.dos().program_psp();
        EXPECT_EQ(run->out(), c.result + ":" + record(psp, c.ax));
        EXPECT_EQ(seen.regs.ds, psp);
        EXPECT_EQ(seen.regs.es, psp);
        EXPECT_EQ(seen.regs.flags & dos_layout::kCarryFlag, 0) << "carry cleared before INT";
    }
}

TEST(SoftwareInterruptProgram, RegistersLoadedFromRecord) {
    Seen seen;
    const auto run = run_case("r", 0, false, seen);
    expect_clean(*run, "r");
    EXPECT_EQ(seen.regs.ax, 0x1122);
    EXPECT_EQ(seen.regs.bx, 0x3344);
    EXPECT_EQ(seen.regs.cx, 0x5566);
    EXPECT_EQ(seen.regs.dx, 0x7788);
    EXPECT_EQ(seen.regs.si, 0x0102);
    EXPECT_EQ(seen.regs.di, 0x0304);
}

TEST(SoftwareInterruptProgram, SegmentsNamingOtherSegments) {
    Seen seen;
    const auto run = run_case("s", 0, false, seen);
    expect_clean(*run, "s");
    EXPECT_EQ(seen.regs.ds, 0x2000);
    EXPECT_EQ(seen.regs.es, 0x3000);
    // The DS word reports the caller's own data segment, not the record's nor the handler's.
    EXPECT_EQ(run->out(), "0:" + record(run->machine.dos().program_psp(), 0));
}

// The handler leaves DF set and other upper halves in every 32-bit register: the routine
// clears DF and gives the caller back the registers its compiled code keeps.
TEST(SoftwareInterruptProgram, CallerStateKept) {
    Seen seen;
    const auto run = run_case("k", 0, false, seen);
    expect_clean(*run, "k");
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(run->out(), "DF=0 EBX=1 ECX=1 ESI=1 EDI=1 EBP=1\r\n");
}

// A driver that leaves SS, SP, BP and DS elsewhere: the reset has the program's own back, and the
// program goes on to print the driver's AX and end.
TEST(MouseResetProgram, DriverInDisorder) {
    Seen seen;
    const auto run = run_case("m", 0xffff, false, seen, kMouseInterrupt);
    expect_clean(*run, "m");
    EXPECT_EQ(run->result.ending, model::Ending::kExit);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.regs.ax, 0) << "function 0000h, the reset";
    EXPECT_EQ(run->out(), "65535\r\n");
}

} // namespace
