// The BIOS, mouse driver and DOS services as a program reaches them through interrupts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/arena.h"
#include "model/machine.h"

namespace model {
// Names the DOS behaviour in messages about the resize cases.
void PrintTo(ResizeOwner owner, std::ostream* os) {
    *os << (owner == ResizeOwner::kCaller ? "owner to caller" : "owner kept");
}
} // namespace model

namespace {

constexpr uint16_t kUntouched = 0x5A5A;

model::Registers registers(uint16_t ax, uint16_t bx = kUntouched, uint16_t cx = kUntouched,
                           uint16_t dx = kUntouched) {
    model::Registers regs{};
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    return regs;
}

struct CardCase {
    model::VideoCard card;
    uint16_t combination_ax, combination_bx; // after int 10h AX=1A00h
    uint16_t ega_bx, ega_cx;                 // after int 10h AH=12h BL=10h
    uint16_t video_bits;                     // equipment word bits 4-5
    bool sync_toggles;                       // bit 7 of port 3BAh
    uint8_t first_status;                    // first read of port 3BAh
};

class BiosVideo : public testing::TestWithParam<CardCase> {};

TEST_P(BiosVideo, Interrupt_AnswersAsTheCardsBiosDoes) {
    const CardCase& test = GetParam();
    model::MachineConfig config;
    config.video = test.card;
    model::Machine machine(config);

    model::Registers combination = registers(0x1A00, 0xFFFF);
    machine.interrupt(0x10, combination);
    model::Registers ega = registers(0x1200, 0xFF10, 0xFFFF);
    machine.interrupt(0x10, ega);
    model::Registers equipment = registers(0);
    machine.interrupt(0x11, equipment);
    const uint8_t first = machine.port_in(0x3BA);
    bool toggled = false;
    for (int i = 0; i < 1000; ++i)
        toggled |= ((machine.port_in(0x3BA) ^ first) & 0x80) != 0;

    EXPECT_EQ(combination.ax, test.combination_ax);
    EXPECT_EQ(combination.bx, test.combination_bx);
    EXPECT_EQ(ega.bx, test.ega_bx);
    EXPECT_EQ(ega.cx, test.ega_cx);
    EXPECT_EQ(equipment.ax & 0x30, test.video_bits);
    EXPECT_EQ(toggled, test.sync_toggles);
    EXPECT_EQ(first, test.first_status);
}

using Card = model::VideoCard;

INSTANTIATE_TEST_SUITE_P(
    Cards, BiosVideo,
    testing::Values(CardCase{Card::kMda, 0x1A00, 0xFFFF, 0xFF10, 0xFFFF, 0x30, false, 0x00},
                    CardCase{Card::kHgc, 0x1A00, 0xFFFF, 0xFF10, 0xFFFF, 0x30, true, 0x00},
                    CardCase{Card::kCga, 0x1A00, 0xFFFF, 0xFF10, 0xFFFF, 0x20, false, 0xFF},
                    CardCase{Card::kEgaColor, 0x1A00, 0xFFFF, 0x0003, 0x0007, 0x20, false, 0xFF},
                    CardCase{Card::kEgaMono, 0x1A00, 0xFFFF, 0x0103, 0x000B, 0x30, false, 0xFF},
                    CardCase{Card::kEgaEnhanced, 0x1A00, 0xFFFF, 0x0003, 0x0009, 0x20, false, 0xFF},
                    CardCase{Card::kVgaColor, 0x1A1A, 0x0008, 0x0003, 0x0009, 0x20, false, 0xFF},
                    CardCase{Card::kVgaMono, 0x1A1A, 0x0007, 0x0103, 0x000B, 0x20, false, 0xFF},
                    CardCase{Card::kMcga, 0x1A1A, 0x000C, 0xFF10, 0xFFFF, 0x20, false, 0xFF}));

TEST(Bios, MemorySize_ReportsConfiguredKilobytes) {
    model::MachineConfig config;
    config.memory_kb = 512;
    model::Machine machine(config);
    model::Registers regs = registers(0);

    machine.interrupt(0x12, regs);

    EXPECT_EQ(regs.ax, 512);
    EXPECT_EQ(machine.read_word(model::linear(0x40, 0x13)), 512);
}

TEST(Mouse, Reset_AnswersOnlyWithADriver) {
    for (const bool present : {true, false}) {
        model::MachineConfig config;
        config.mouse = present;
        model::Machine machine(config);
        model::Registers regs = registers(0);

        machine.interrupt(0x33, regs);

        EXPECT_EQ(regs.ax, present ? 0xFFFF : 0x0000) << present;
        EXPECT_EQ(regs.bx, present ? 2 : kUntouched) << present;
        EXPECT_EQ(machine.records().mouse_resets, present ? 1u : 0u) << present;
    }
}

struct VersionCase {
    uint8_t major, minor;
    uint16_t ax;
};

class DosVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(DosVersion, GetVersion_ReportsMajorInAlMinorInAh) {
    model::MachineConfig config;
    config.dos_major = GetParam().major;
    config.dos_minor = GetParam().minor;
    model::Machine machine(config);
    model::Registers regs = registers(0x3000);

    machine.interrupt(0x21, regs);

    EXPECT_EQ(regs.ax, GetParam().ax);
}

INSTANTIATE_TEST_SUITE_P(Versions, DosVersion,
                         testing::Values(VersionCase{5, 0, 0x0005}, VersionCase{3, 30, 0x1E03},
                                         VersionCase{2, 11, 0x0B02},
                                         // DOS 1 lacks the function and leaves AL = 0.
                                         VersionCase{1, 25, 0x3000}));

TEST(Dos, SelectDisk_ChangesOnlyToValidDrivesAndAlwaysCountsLetters) {
    model::Machine machine; // drives A: and C:, five letters, C: current
    std::vector<uint8_t> answers;
    for (const uint8_t drive : {1, 0, 7}) {
        model::Registers regs = registers(0x0E00, kUntouched, kUntouched, drive);
        machine.interrupt(0x21, regs);
        answers.push_back(uint8_t(regs.ax));
    }

    EXPECT_EQ(answers, (std::vector<uint8_t>{5, 5, 5}));
    EXPECT_EQ(machine.current_drive(), 0);
    EXPECT_EQ(machine.records().selected_disks, (std::vector<uint8_t>{1, 0, 7}));
}

TEST(Dos, CurrentDirectory_FillsBufferOrRefusesInvalidDrive) {
    model::MachineConfig config;
    config.directories[2] = "DOS\\TOOLS";
    model::Machine machine(config);
    const uint16_t buffer_segment = 0x3000;

    model::Registers valid = registers(0x4700, kUntouched, kUntouched, 0);
    valid.ds = buffer_segment;
    machine.interrupt(0x21, valid);
    model::Registers invalid = registers(0x4700, kUntouched, kUntouched, 2); // B:
    invalid.ds = buffer_segment;
    machine.interrupt(0x21, invalid);

    EXPECT_EQ(valid.flags & model::kCarryFlag, 0);
    EXPECT_EQ(machine.read_bytes(model::linear(buffer_segment, 0), 10),
              std::string("DOS\\TOOLS\0", 10));
    EXPECT_EQ(invalid.flags & model::kCarryFlag, model::kCarryFlag);
    EXPECT_EQ(invalid.ax, 0x0F);
}

TEST(Dos, Write_FailingHandleSetsCarry) {
    model::MachineConfig config;
    config.failing_handles = {2};
    model::Machine machine(config);
    machine.write_bytes(model::linear(0x3000, 0), "ok");

    for (const uint16_t handle : {1, 2}) {
        model::Registers regs = registers(0x4000, handle, 2, 0);
        regs.ds = 0x3000;
        machine.interrupt(0x21, regs);
        EXPECT_EQ(regs.flags & model::kCarryFlag, handle == 2 ? model::kCarryFlag : 0) << handle;
        EXPECT_EQ(regs.ax, handle == 2 ? 5 : 2) << handle;
    }
    EXPECT_EQ(machine.output(1), "ok");
    EXPECT_EQ(machine.output(2), "");
}

// Arena from 1000h: the caller's block, block A of another process, two free blocks, and a last
// block of a third process.
constexpr uint16_t kResizeFirst = 0x1000;
constexpr uint16_t kCaller = kResizeFirst + 1;
constexpr uint16_t kBlockA = kResizeFirst + 0x21 + 1;
constexpr uint16_t kAOwner = 0x0999;
constexpr uint16_t kLastSegment = kBlockA + 0x100 + 0x31 + 0x20 + 1;
constexpr uint16_t kChainEnd = kLastSegment + 0x10;

enum class Damage { kNone, kFirstFreeHeader, kNoHeader };

struct ResizeCase {
    const char* name;
    uint16_t segment, paragraphs;
    Damage damage;
    uint16_t error;       // 0 when granted
    uint16_t bx;          // BX after the call
    uint16_t size;        // the block's size afterwards
    bool owner_to_caller; // under DOSBox's behaviour; MS-DOS keeps the owner
};

void PrintTo(const ResizeCase& c, std::ostream* os) {
    *os << c.name;
}

class DosResize : public testing::TestWithParam<std::tuple<ResizeCase, model::ResizeOwner>> {};

TEST_P(DosResize, Resize_JoinsFreeBlocksAndAnswersAsDosDoes) {
    const auto& [test, behaviour] = GetParam();
    model::MachineConfig config;
    config.resize_owner = behaviour;
    model::Machine machine(config);
    model::write_chain(machine, kResizeFirst,
                       {{model::kMiddleBlock, kCaller, 0x20, {}},
                        {model::kMiddleBlock, kAOwner, 0x100, {}},
                        {model::kMiddleBlock, model::kFreeOwner, 0x30, {}},
                        {model::kMiddleBlock, model::kFreeOwner, 0x1F, {}},
                        {model::kLastBlock, 0x0777, 0x10, {}}});
    machine.set_first_mcb(kResizeFirst);
    machine.set_program(kCaller, 0);
    if (test.damage == Damage::kFirstFreeHeader)
        machine.write_byte(model::linear(kBlockA + 0x100, 0), '#');
    if (test.damage == Damage::kNoHeader) machine.write_byte(model::linear(test.segment - 1, 0), 0);
    const model::Block before = model::read_block(machine, uint16_t(test.segment - 1));
    model::Registers regs = registers(0x4A00, test.paragraphs);
    regs.es = test.segment;
    regs.flags = model::kCarryFlag; // success must clear it

    machine.interrupt(0x21, regs);

    EXPECT_EQ((regs.flags & model::kCarryFlag) != 0, test.error != 0);
    if (test.error != 0) {
        EXPECT_EQ(regs.ax, test.error);
    }
    EXPECT_EQ(regs.bx, test.bx);
    const model::Block after = model::read_block(machine, uint16_t(test.segment - 1));
    EXPECT_EQ(after.paragraphs, test.size);
    const bool to_caller = test.owner_to_caller && behaviour == model::ResizeOwner::kCaller;
    EXPECT_EQ(after.owner, to_caller ? kCaller : before.owner);
    if (test.damage == Damage::kNone) {
        const auto arena = model::walk_arena(machine);
        EXPECT_EQ(arena.back().mcb_segment + arena.back().block.paragraphs + 1, kChainEnd)
            << "the chain ends where it did";
        EXPECT_EQ(arena.back().block.signature, model::kLastBlock);
    }
    ASSERT_EQ(machine.records().resize_requests.size(), 1u);
    EXPECT_EQ(machine.records().resize_requests[0].granted, test.error == 0);
}

constexpr uint16_t kRoomOfA = 0x100 + 0x31 + 0x20;

INSTANTIATE_TEST_SUITE_P(
    Requests, DosResize,
    testing::Combine(
        testing::Values(
            ResizeCase{"Shrink", kBlockA, 0x80, Damage::kNone, 0, 0x80, 0x80, true},
            ResizeCase{"SameSize", kBlockA, 0x100, Damage::kNone, 0, 0x100, 0x100, false},
            ResizeCase{"GrowAcrossBothFree", kBlockA, 0x140, Damage::kNone, 0, 0x140, 0x140, true},
            ResizeCase{"TakeAllFree", kBlockA, kRoomOfA, Damage::kNone, 0, kRoomOfA, kRoomOfA,
                       true},
            ResizeCase{"TooBigGrowsToLargest", kBlockA, kRoomOfA + 1, Damage::kNone, 8, kRoomOfA,
                       kRoomOfA, true},
            ResizeCase{"NothingFreeAfter", kCaller, 0x8000, Damage::kNone, 8, 0x20, 0x20, true},
            ResizeCase{"LastBlockTooBig", kLastSegment, 0x11, Damage::kNone, 8, 0x10, 0x10, true},
            ResizeCase{"LastBlockShrink", kLastSegment, 0x08, Damage::kNone, 0, 0x08, 0x08, true},
            ResizeCase{"BrokenHeaderAfter", kBlockA, 0x140, Damage::kFirstFreeHeader, 7, 0x140,
                       0x100, false},
            ResizeCase{"NotABlock", kBlockA, 0x80, Damage::kNoHeader, 9, 0x80, 0x100, false},
            ResizeCase{"FreeBlock", kBlockA + 0x101, 0x10, Damage::kNone, 9, 0x10, 0x30, false}),
        testing::Values(model::ResizeOwner::kCaller, model::ResizeOwner::kKept)),
    [](const testing::TestParamInfo<std::tuple<ResizeCase, model::ResizeOwner>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == model::ResizeOwner::kCaller ? "_OwnerToCaller"
                                                                       : "_OwnerKept");
    });

} // namespace
