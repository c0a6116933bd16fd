// The general interrupt routine and the mouse reset against handlers installed in the modelled PC.
#include <gtest/gtest.h>

#include "host_machine.h"
#include "platform/services.h"
#include "tests/interrupt_answer.h"
#include "tests/software_interrupt/software_interrupt.h"

namespace {

using platform::CpuRegisters;
constexpr uint8_t kTestInterrupt = 0x60;
constexpr uint8_t kMouseInterrupt = 0x33;

class SoftwareInterrupt : public ::testing::Test {
protected:
    // Installs a handler of `number` that keeps what it was given and returns `ax` with `carry`.
    void answer(uint16_t ax, bool carry, uint8_t number = kTestInterrupt) {
        // The handler captures `this`, so it may run only while the fixture lives. Installing
        // again for the same number has to replace the earlier handler: the carry test calls this
        // once per case and expects the newest answer.
        host.machine.install_handler(number, [this, ax, carry](model::Registers& regs) {
            // Copied before the answer overwrites `regs`, so `seen` keeps the registers as they
            // were on entry to the handler.
            seen = regs;
            ++calls;
            answer_in_disorder(regs, ax, carry);
        });
    }

    HostMachine host;
    model::Registers seen{};
    int calls = 0;
    // Members are built in declaration order, so this is read only once `host` exists; keep it
    // below `host`.
    const uint16_t own_segment = platform::own_process_header().segment;
};

TEST_F(SoftwareInterrupt, Result_IsTheCarryFlag) {
    struct Case {
        uint16_t ax;
        bool carry;
    };
    // The two cases with AX 0 differ only in carry, so a result derived from AX would fail one of
    // them.
    for (const Case& c : {Case{5, false}, Case{0, false}, Case{0, true}, Case{2, true}}) {
        answer(c.ax, c.carry);
        CpuRegisters regs{};
        EXPECT_EQ(platform::software_interrupt(kTestInterrupt, regs), c.carry)
            << "AX " << c.ax << " carry " << c.carry;
        EXPECT_EQ(regs[CpuRegisters::kAx], c.ax) << "AX " << c.ax << " carry " << c.carry;
    }
}

TEST_F(SoftwareInterrupt, Registers_LoadedFromTheRecordAndReturned) {
    answer(0xa55a, false);
    CpuRegisters regs{};
    regs.high(CpuRegisters::kAx) = 0x11;
    regs.low(CpuRegisters::kAx) = 0x22;
    regs.high(CpuRegisters::kBx) = 0x33;
    regs.low(CpuRegisters::kBx) = 0x44;
    regs[CpuRegisters::kCx] = 0x5566;
    regs[CpuRegisters::kDx] = 0x7788;
    regs[CpuRegisters::kSi] = 0x0102;
    regs[CpuRegisters::kDi] = 0x0304;
    platform::software_interrupt(kTestInterrupt, regs);
    EXPECT_EQ(seen.ax, 0x1122);
    EXPECT_EQ(seen.bx, 0x3344);
    EXPECT_EQ(seen.cx, 0x5566);
    EXPECT_EQ(seen.dx, 0x7788);
    EXPECT_EQ(seen.si, 0x0102);
    EXPECT_EQ(seen.di, 0x0304);
    // DS and ES of 0 leave the caller's own segments.
    EXPECT_EQ(seen.ds, own_segment);
    EXPECT_EQ(seen.es, own_segment);
    // In the order of the record's words: DS first, ES second, AX fifth. Each value differs from
    // the one passed in, so a word that is not written back shows.
    const uint16_t expected[] = {own_segment, 0x4444, 0x1111, 0x2222,
                                 0xa55a,      0x1234, 0x5678, 0x9abc};
    for (int i = 0; i < CpuRegisters::kCount; ++i)
        EXPECT_EQ(regs.words[i], expected[i]) << "word " << i;
    EXPECT_EQ(regs.high(CpuRegisters::kAx), 0xa5);
    EXPECT_EQ(regs.low(CpuRegisters::kAx), 0x5a);
}

TEST_F(SoftwareInterrupt, Segments_NonZeroAreLoaded) {
    answer(0, false);
    CpuRegisters regs{};
    regs[CpuRegisters::kDs] = 0x2000;
    regs[CpuRegisters::kEs] = 0x3000;
    platform::software_interrupt(kTestInterrupt, regs);
    EXPECT_EQ(seen.ds, 0x2000);
    EXPECT_EQ(seen.es, 0x3000);
    // The 0x2000 loaded for the call does not come back: the record holds the caller's own DS
    // again, while ES returns as 0x4444, just as when 0 was passed.
    EXPECT_EQ(regs[CpuRegisters::kDs], own_segment);
    EXPECT_EQ(regs[CpuRegisters::kEs], 0x4444);
}

TEST_F(SoftwareInterrupt, MouseReset_IssuesFunctionZeroAndGivesAx) {
    answer(0xffff, false, kMouseInterrupt);
    EXPECT_EQ(platform::mouse_reset(), 0xffff);
    // `seen` starts zeroed, so the check for AX 0 below proves something only because this one
    // shows that the handler ran.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.ax, 0);
    EXPECT_EQ(seen.ds, own_segment);
}

} // namespace
