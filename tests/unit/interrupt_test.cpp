// The register-slot interrupt call against handlers installed in the modelled PC.
#include "platform/interrupt.h"

#include <gtest/gtest.h>

#include "host_machine.h"
#include "platform/services.h"
#include "tests/interrupt_answer.h"

namespace {

using platform::InterruptRegisters;
constexpr uint8_t kTestInterrupt = 0x60;

class CallInterrupt : public ::testing::Test {
protected:
    // Installs a handler that keeps what it was given and returns `ax` with `carry`.
    void answer(uint16_t ax, bool carry) {
        host.machine.install_handler(kTestInterrupt, [this, ax, carry](model::Registers& regs) {
            seen = regs;
            ++calls;
            answer_in_disorder(regs, ax, carry);
        });
    }

    HostMachine host;
    model::Registers seen{};
    int calls = 0;
    const uint16_t own_segment = platform::own_process_header().segment;
};

TEST_F(CallInterrupt, Result_FoldsCarryAndAx) {
    struct Case {
        uint16_t ax;
        bool carry;
        int16_t result;
    };
    for (const Case& c : {Case{5, false, 0}, Case{0, false, 0}, Case{0, true, 99}, Case{2, true, 2},
                          Case{0xffff, true, -1}}) {
        answer(c.ax, c.carry);
        InterruptRegisters regs{};
        EXPECT_EQ(platform::call_interrupt(kTestInterrupt, regs, regs), c.result)
            << "AX " << c.ax << " carry " << c.carry;
        EXPECT_EQ(regs[InterruptRegisters::kAh], c.ax >> 8);
        EXPECT_EQ(regs[InterruptRegisters::kAl], c.ax & 0xff);
    }
}

TEST_F(CallInterrupt, NumberZero_IssuesNothingAndClearsOut) {
    answer(5, false);
    InterruptRegisters in{};
    in[InterruptRegisters::kAh] = 0x12;
    InterruptRegisters out;
    for (uint16_t& slot : out.slots)
        slot = 0xbeef;
    EXPECT_EQ(platform::call_interrupt(0, in, out), 0);
    EXPECT_EQ(calls, 0);
    for (uint16_t slot : out.slots)
        EXPECT_EQ(slot, 0);
}

// Only the low 8 bits of the number name the interrupt.
TEST_F(CallInterrupt, Number_LowByteNamesTheInterrupt) {
    answer(0, false);
    InterruptRegisters regs{};
    platform::call_interrupt(0x100 | kTestInterrupt, regs, regs);
    EXPECT_EQ(calls, 1);
}

TEST_F(CallInterrupt, Registers_LoadedFromSlotsAndReturned) {
    answer(0xa55a, false);
    InterruptRegisters in{};
    const uint16_t values[] = {0x0000, 0x0000, 0x0102, 0x0304, 0xff11, 0xee22,
                               0xdd33, 0xcc44, 0xbb55, 0xaa66, 0x9977, 0x8888};
    std::copy(std::begin(values), std::end(values), in.slots);
    InterruptRegisters out{};
    platform::call_interrupt(kTestInterrupt, in, out);
    // High bytes of the byte slots are not read.
    EXPECT_EQ(seen.ax, 0x1122);
    EXPECT_EQ(seen.bx, 0x3344);
    EXPECT_EQ(seen.cx, 0x5566);
    EXPECT_EQ(seen.dx, 0x7788);
    EXPECT_EQ(seen.si, 0x0102);
    EXPECT_EQ(seen.di, 0x0304);
    // DS and ES slots of 0 leave the caller's own segments.
    EXPECT_EQ(seen.ds, own_segment);
    EXPECT_EQ(seen.es, own_segment);
    const uint16_t expected[] = {own_segment, 0x4444, 0x1111, 0x2222, 0xa5, 0x5a,
                                 0x12,        0x34,   0x56,   0x78,   0x9a, 0xbc};
    for (int i = 0; i < InterruptRegisters::kSlotCount; ++i)
        EXPECT_EQ(out.slots[i], expected[i]) << "slot " << i;
}

TEST_F(CallInterrupt, SegmentSlots_NonZeroAreLoaded) {
    answer(0, false);
    InterruptRegisters regs{};
    regs[InterruptRegisters::kDs] = 0x2000;
    regs[InterruptRegisters::kEs] = 0x3000;
    platform::call_interrupt(kTestInterrupt, regs, regs);
    EXPECT_EQ(seen.ds, 0x2000);
    EXPECT_EQ(seen.es, 0x3000);
    EXPECT_EQ(regs[InterruptRegisters::kDs], own_segment);
    EXPECT_EQ(regs[InterruptRegisters::kEs], 0x4444);
}

// One record as in and out: every slot is read before any is written.
TEST_F(CallInterrupt, SameRecord_InAndOut) {
    answer(0x0005, false);
    InterruptRegisters regs{};
    for (uint16_t& slot : regs.slots)
        slot = 0xff00 | 0x07;
    regs[InterruptRegisters::kDs] = 0;
    regs[InterruptRegisters::kEs] = 0;
    platform::call_interrupt(kTestInterrupt, regs, regs);
    EXPECT_EQ(seen.ax, 0x0707);
    EXPECT_EQ(seen.si, 0xff07);
    const uint16_t expected[] = {own_segment, 0x4444, 0x1111, 0x2222, 0x00, 0x05,
                                 0x12,        0x34,   0x56,   0x78,   0x9a, 0xbc};
    for (int i = 0; i < InterruptRegisters::kSlotCount; ++i)
        EXPECT_EQ(regs.slots[i], expected[i]) << "slot " << i;
}

} // namespace
