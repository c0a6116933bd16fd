// call_interrupt in real mode, against handlers that leave the CPU in disorder.
#include "program_run.h"
#include "tests/interrupt_answer.h"

namespace {

constexpr uint8_t kTestInterrupt = 0x60;

struct Seen {
    model::Registers regs{};
    int calls = 0;
};

// The handler answers AX = `ax` with `carry`, fixed values in the other registers, and leaves
// SS, SP, BP and DS pointing elsewhere: the caller must get its own back.
std::unique_ptr<ProgramRun> run_case(const char* letter, uint16_t ax, bool carry, Seen& seen) {
    return run_program("CALLINT.EXE", std::string(" ") + letter, {},
                       [&seen, ax, carry](model::Machine& machine, model::Registers&) {
                           machine.install_handler(kTestInterrupt,
                                                   [&seen, ax, carry](model::Registers& regs) {
                                                       seen.regs = regs;
                                                       ++seen.calls;
                                                       answer_in_disorder(regs, ax, carry);
                                                   });
                       });
}

std::string slots(uint16_t psp, const std::string& rest) {
    return std::to_string(psp) + " " + rest;
}

TEST(CallInterruptProgram, ResultAndSlots) {
    struct Case {
        const char* letter;
        uint16_t ax;
        bool carry;
        std::string result;
    };
    const Case cases[] = {
        {"r", 0x0005, false, "0"},     {"r", 0x0000, true, "99"}, {"r", 0x0002, true, "2"},
        {"r", 0x8001, true, "-32767"}, {"h", 0x0000, false, "0"},
    };
    for (const Case& c : cases) {
        Seen seen;
        const auto run = run_case(c.letter, c.ax, c.carry, seen);
        const std::string what = std::string(c.letter) + " AX " + std::to_string(c.ax);
        SCOPED_TRACE(what);
        expect_clean(*run, what);
        EXPECT_EQ(run->result.ending, model::Ending::kExit);
        EXPECT_EQ(seen.calls, 1);
        const uint16_t psp = run->machine.dos().program_psp();
        EXPECT_EQ(run->out(),
                  c.result + ":" +
                      slots(psp, "17476 4369 8738 " + std::to_string(c.ax >> 8) + " " +
                                     std::to_string(c.ax & 0xff) + " 18 52 86 120 154 188\r\n"));
        EXPECT_EQ(seen.regs.ds, psp);
        EXPECT_EQ(seen.regs.es, psp);
        EXPECT_EQ(seen.regs.flags & model::kCarryFlag, 0) << "carry cleared before INT";
    }
}

TEST(CallInterruptProgram, RegistersLoadedFromSlots) {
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

TEST(CallInterruptProgram, SegmentSlotsNamingOtherSegments) {
    Seen seen;
    const auto run = run_case("s", 0, false, seen);
    expect_clean(*run, "s");
    EXPECT_EQ(seen.regs.ds, 0x2000);
    EXPECT_EQ(seen.regs.es, 0x3000);
    // The DS slot reports the caller's own data segment, not the slot's nor the handler's.
    const std::string out = run->out();
    EXPECT_EQ(out.substr(0, out.find(' ', 2)),
              "0:" + std::to_string(run->machine.dos().program_psp()));
}

TEST(CallInterruptProgram, NumberZeroIssuesNothing) {
    Seen seen;
    const auto run = run_case("z", 5, true, seen);
    expect_clean(*run, "z");
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(run->out(), "0:0 0 0 0 0 0 0 0 0 0 0 0\r\n");
}

TEST(CallInterruptProgram, SameRecordInAndOut) {
    Seen seen;
    const auto run = run_case("o", 5, false, seen);
    expect_clean(*run, "o");
    EXPECT_EQ(seen.regs.ax, 0x0707);
    EXPECT_EQ(seen.regs.si, 0xff07);
    EXPECT_EQ(run->out(), "0:" + slots(run->machine.dos().program_psp(),
                                       "17476 4369 8738 0 5 18 52 86 120 154 188\r\n"));
}

// The handler leaves DF set and other upper halves in every 32-bit register: the routine
// clears DF and gives the caller back the registers its compiled code keeps.
TEST(CallInterruptProgram, CallerStateKept) {
    Seen seen;
    const auto run = run_case("k", 0, false, seen);
    expect_clean(*run, "k");
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(run->out(), "DF=0 EBX=1 ECX=1 ESI=1 EDI=1 EBP=1\r\n");
}

} // namespace
