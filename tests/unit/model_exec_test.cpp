// The model's DOS function 4Bh: the request it records, the test's child, and the registers it
// leaves behind as the worst DOS may.
#include "model/exec.h"

#include <gtest/gtest.h>

#include "dos_layout/dos_layout.h"
#include "model/machine.h"

namespace {

// Exercises INT 21h AH=4Bh by laying out a request in a model machine's memory and issuing the
// interrupt with no CPU running. Each test first constructs its machine, because request_in writes
// into that machine's memory and returns registers pointing there. The call then changes those
// registers in place, so results are read both from them and from machine.records().
constexpr uint16_t kSegment = 0x1000;

// A caller's request in memory: the path at 0, the parameter block at 100h, the tail at 200h
// and the two FCB areas at 300h and 310h.
model::Registers request_in(model::Machine& machine, uint16_t al = 0) {
    // The length 20 covers the 14 path characters, the NUL, "junk" and the literal's own
    // terminator. Without it the string would stop at the first NUL, and a path read too far would
    // go unnoticed.
    machine.memory().write_bytes(model::linear(kSegment, 0),
                                 std::string("Z:\\COMMAND.COM\0junk", 20));
    // Far pointers are stored offset first: after the environment word come 1000:0200 for the
    // tail, then 1000:0300 and 1000:0310.
    const uint16_t words[] = {0x0345, 0x200, kSegment, 0x300, kSegment, 0x310, kSegment};
    for (uint16_t i = 0; i < 7; ++i)
        machine.memory().write_word(model::linear(kSegment, uint16_t(0x100 + 2 * i)), words[i]);
    // The count byte 8 covers "/c X.BAT" but not the carriage return; "rest" lies beyond both and
    // must not reach the recorded tail.
    machine.memory().write_bytes(model::linear(kSegment, 0x200), "\x08/c X.BAT\rrest");
    // Both halves are exactly 16 bytes, so the second starts at 310h and reading either area too
    // far or short changes the recorded text.
    machine.memory().write_bytes(model::linear(kSegment, 0x300),
                                 "FIRST FCB AREA..second fcb area!");
    model::Registers regs{};
    regs.ax = uint16_t(0x4B00 | al);
    regs.ds = regs.es = regs.ss = regs.cs = kSegment;
    regs.bx = 0x100;
    regs.dx = 0;
    regs.sp = 0xFFFE;
    regs.ip = 0x0123;
    return regs;
}

TEST(Exec, LoadAndExecute_RecordsTheRequestAndRunsTheChild) {
    model::MachineConfig config;
    std::vector<model::ExecRequest> seen;
    config.exec_child = [&seen](model::Machine&, const model::ExecRequest& request) {
        seen.push_back(request);
    };
    model::Machine machine(config);
    model::Registers regs = request_in(machine);
    // Carry goes in set, so finding it clear afterwards proves that the call cleared it.
    regs.flags = dos_layout::kCarryFlag;
    machine.issue_without_cpu(0x21, regs);

    ASSERT_EQ(machine.records().exec_requests.size(), 1u);
    const model::ExecRequest& request = machine.records().exec_requests[0];
    EXPECT_EQ(request.path, "Z:\\COMMAND.COM");
    EXPECT_EQ(request.environment, 0x0345);
    EXPECT_EQ(request.tail, "\x08/c X.BAT\r");
    EXPECT_EQ(request.fcb1, "FIRST FCB AREA..");
    EXPECT_EQ(request.fcb2, "second fcb area!");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, request.path);
    EXPECT_EQ(regs.flags & dos_layout::kCarryFlag, 0) << "a child that ran clears carry";
}

TEST(Exec, LoadAndExecute_FailsWithTheChosenError) {
    for (uint16_t error : {2, 3, 8, 11}) {
        model::MachineConfig config;
        bool ran = false;
        config.exec_error = error;
        config.exec_child = [&ran](model::Machine&, const model::ExecRequest&) { ran = true; };
        model::Machine machine(config);
        model::Registers regs = request_in(machine);
        machine.issue_without_cpu(0x21, regs);
        EXPECT_NE(regs.flags & dos_layout::kCarryFlag, 0) << "error " << error;
        EXPECT_EQ(regs.ax, error);
        EXPECT_FALSE(ran) << "error " << error;
        // A failed request is still recorded, although the child callback is skipped.
        EXPECT_EQ(machine.records().exec_requests.size(), 1u) << "error " << error;
    }
}

// Every register but CS:IP comes back changed, whether the child ran or not.
TEST(Exec, LoadAndExecute_LeavesEveryRegisterButCsIpChanged) {
    for (uint16_t error : {0, 2}) {
        model::MachineConfig config;
        config.exec_error = error;
        model::Machine machine(config);
        const model::Registers before = request_in(machine);
        // The call overwrites its argument, so an untouched copy is kept for comparison.
        model::Registers after = before;
        machine.issue_without_cpu(0x21, after);
        const std::string what = "error " + std::to_string(error);
        SCOPED_TRACE(what);
        EXPECT_EQ(after.cs, before.cs);
        EXPECT_EQ(after.ip, before.ip);
        // AX is left out of this list because after a failure it holds the error code; it is
        // compared separately for error 0.
        const uint16_t model::Registers::*changed[] = {
            &model::Registers::bx, &model::Registers::cx, &model::Registers::dx,
            &model::Registers::si, &model::Registers::di, &model::Registers::bp,
            &model::Registers::sp, &model::Registers::ds, &model::Registers::es,
            &model::Registers::ss, &model::Registers::fs, &model::Registers::gs};
        for (const auto field : changed)
            EXPECT_NE(after.*field, before.*field) << "register field " << &field - changed;
        for (int i = 0; i < 8; ++i)
            EXPECT_NE(after.upper[i], before.upper[i]) << "upper half " << i;
        EXPECT_NE(after.flags & dos_layout::kDirectionFlag, 0);
        if (error == 0) {
            EXPECT_NE(after.ax, before.ax);
        }
    }
}

TEST(Exec, SubfunctionsTheModelLacksAreUnknown) {
    // These give AX=4B01h and 4B03h, which must be logged as unknown services and leave no exec
    // request.
    for (uint8_t al : {1, 3}) {
        model::Machine machine;
        model::Registers regs = request_in(machine, al);
        machine.issue_without_cpu(0x21, regs);
        EXPECT_EQ(machine.records().unknown_services.size(), 1u) << "AL " << int(al);
        EXPECT_TRUE(machine.records().exec_requests.empty()) << "AL " << int(al);
    }
}

} // namespace
