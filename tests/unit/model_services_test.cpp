// The BIOS, mouse driver and DOS services as a program reaches them through interrupts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/arena.h"
#include "model/machine.h"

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

// HWPROBE reads the status port this often when it looks for a Hercules card.
constexpr unsigned kHwprobeStatusReads = 32'768;
constexpr uint16_t kMonoStatusPort = 0x3BA;

struct CardCase {
    const char* name;
    model::VideoCard card;
    uint16_t combination_ax, combination_bx; // after int 10h AX=1A00h
    uint16_t ega_bx, ega_cx;                 // after int 10h AH=12h BL=10h
    uint16_t video_bits;                     // equipment word bits 4-5
    uint8_t mode;                            // BIOS data area 0449h
    uint16_t crtc;                           // BIOS data area 0463h
    uint8_t first_status;                    // first read of port 3BAh
    uint8_t changing_status;                 // bits of port 3BAh that change while HWPROBE reads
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
    const uint8_t first = machine.port_in(kMonoStatusPort);
    uint8_t changing = 0;
    for (unsigned i = 1; i < kHwprobeStatusReads; ++i)
        changing |= machine.port_in(kMonoStatusPort) ^ first;

    EXPECT_EQ(combination.ax, test.combination_ax);
    EXPECT_EQ(combination.bx, test.combination_bx);
    EXPECT_EQ(ega.bx, test.ega_bx);
    EXPECT_EQ(ega.cx, test.ega_cx);
    EXPECT_EQ(equipment.ax & 0x30, test.video_bits);
    EXPECT_EQ(machine.read_word(model::linear(0x40, 0x10)), equipment.ax);
    EXPECT_EQ(machine.read_byte(model::linear(0x40, 0x49)), test.mode);
    EXPECT_EQ(machine.read_word(model::linear(0x40, 0x63)), test.crtc);
    EXPECT_EQ(first, test.first_status);
    EXPECT_EQ(changing, test.changing_status);
}

using Card = model::VideoCard;
constexpr uint8_t kMono = 7, kColor = 3;
constexpr uint16_t kMonoCrtc = 0x3B4, kColorCrtc = 0x3D4;

INSTANTIATE_TEST_SUITE_P(
    Cards, BiosVideo,
    testing::Values(
        // An MDA's retrace and dot bits change, bit 7 never; a Hercules card adds its sync there.
        CardCase{"Mda", Card::kMda, 0x1A00, 0xFFFF, 0xFF10, 0xFFFF, 0x30, kMono, kMonoCrtc, 0x00,
                 0x09},
        CardCase{"Hercules", Card::kHgc, 0x1A00, 0xFFFF, 0xFF10, 0xFFFF, 0x30, kMono, kMonoCrtc,
                 0x00, 0x89},
        CardCase{"Cga", Card::kCga, 0x1A00, 0xFFFF, 0xFF10, 0xFFFF, 0x20, kColor, kColorCrtc, 0xFF,
                 0x00},
        CardCase{"EgaColor", Card::kEgaColor, 0x1A00, 0xFFFF, 0x0003, 0x0007, 0x20, kColor,
                 kColorCrtc, 0xFF, 0x00},
        CardCase{"EgaMono", Card::kEgaMono, 0x1A00, 0xFFFF, 0x0103, 0x000B, 0x30, kMono, kMonoCrtc,
                 0xFF, 0x00},
        CardCase{"EgaEnhanced", Card::kEgaEnhanced, 0x1A00, 0xFFFF, 0x0003, 0x0009, 0x20, kColor,
                 kColorCrtc, 0xFF, 0x00},
        CardCase{"VgaColor", Card::kVgaColor, 0x1A1A, 0x0008, 0x0003, 0x0009, 0x20, kColor,
                 kColorCrtc, 0xFF, 0x00},
        // A VGA BIOS that finds a mono monitor boots into mode 7 at the mono CRTC.
        CardCase{"VgaMono", Card::kVgaMono, 0x1A1A, 0x0007, 0x0103, 0x000B, 0x30, kMono, kMonoCrtc,
                 0xFF, 0x00},
        CardCase{"Mcga", Card::kMcga, 0x1A1A, 0x000C, 0xFF10, 0xFFFF, 0x20, kColor, kColorCrtc,
                 0xFF, 0x00}),
    [](const testing::TestParamInfo<CardCase>& info) { return info.param.name; });

// A 50 Hz frame read through a 1 us port: bit 7 stays for about 10,000 reads, so HWPROBE's
// reads see it change from any phase, and a much faster toggle would be no Hercules card.
TEST(Bios, HerculesSync_ChangesAboutEveryTenThousandReads) {
    model::MachineConfig config;
    config.video = Card::kHgc;
    model::Machine machine(config);
    std::vector<unsigned> changes; // read numbers at which bit 7 changed
    uint8_t sync = machine.port_in(kMonoStatusPort) & 0x80;
    for (unsigned read = 1; read < 4 * kHwprobeStatusReads && changes.size() < 3; ++read) {
        const uint8_t now = machine.port_in(kMonoStatusPort) & 0x80;
        if (now != sync) changes.push_back(read);
        sync = now;
    }

    ASSERT_EQ(changes.size(), 3u);
    for (size_t i = 1; i < changes.size(); ++i) {
        const unsigned steady = changes[i] - changes[i - 1];
        EXPECT_GE(steady, 5'000u) << "between changes " << i << " and " << i + 1;
        EXPECT_LE(steady, kHwprobeStatusReads / 2) << "between changes " << i << " and " << i + 1;
    }
}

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

struct ResizeCase {
    const char* name;
    uint16_t paragraphs;
    bool granted;
    uint16_t bx;         // BX after the call
    uint16_t free_after; // size of the free block that follows, 0 = none
};

class DosResize : public testing::TestWithParam<ResizeCase> {};

// Arena: [owned 100h][free 50h][owned 10h, last].
TEST_P(DosResize, Resize_UsesTheFreeBlockAfterIt) {
    const ResizeCase& test = GetParam();
    model::Machine machine;
    constexpr uint16_t kFirst = 0x1000;
    constexpr uint16_t kOwner = kFirst + 1;
    model::write_chain(machine, kFirst,
                       {{model::kMiddleBlock, kOwner, 0x100, {}},
                        {model::kMiddleBlock, model::kFreeOwner, 0x50, {}},
                        {model::kLastBlock, 0x0999, 0x10, {}}});
    machine.set_first_mcb(kFirst);
    model::Registers regs = registers(0x4A00, test.paragraphs);
    regs.es = kOwner;

    machine.interrupt(0x21, regs);

    EXPECT_EQ((regs.flags & model::kCarryFlag) == 0, test.granted);
    EXPECT_EQ(regs.bx, test.bx);
    if (!test.granted) {
        EXPECT_EQ(regs.ax, 8);
    }
    const auto arena = model::walk_arena(machine);
    ASSERT_EQ(arena.back().mcb_segment, kFirst + 0x100 + 0x50 + 2)
        << "chain must still end where it did";
    EXPECT_EQ(arena.size(), test.free_after ? 3u : 2u);
    if (test.free_after) {
        EXPECT_EQ(arena[1].block.paragraphs, test.free_after);
    }
    ASSERT_EQ(machine.records().resize_requests.size(), 1u);
    EXPECT_EQ(machine.records().resize_requests[0].granted, test.granted);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DosResize,
                         testing::Values(ResizeCase{"Shrink", 0x80, true, 0x80, 0xD0},
                                         ResizeCase{"GrowIntoFree", 0x120, true, 0x120, 0x30},
                                         ResizeCase{"TakeAllFree", 0x151, true, 0x151, 0},
                                         ResizeCase{"TooBig", 0x152, false, 0x151, 0x50}),
                         [](const testing::TestParamInfo<ResizeCase>& info) {
                             return info.param.name;
                         });

} // namespace
