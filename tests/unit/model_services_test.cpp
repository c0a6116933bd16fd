// The BIOS, mouse driver and DOS services as a program reaches them through interrupts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dos_layout/dos_layout.h"
#include "model/arena.h"
#include "model/hex.h"
#include "model/layout.h"
#include "model/loader.h"
#include "model/machine.h"
#include "tests/case_name.h"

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
    machine.issue_without_cpu(0x10, combination);
    model::Registers ega = registers(0x1200, 0xFF10, 0xFFFF);
    machine.issue_without_cpu(0x10, ega);
    model::Registers equipment = registers(0);
    machine.issue_without_cpu(0x11, equipment);
    const uint8_t first = machine.port_in(kMonoStatusPort);
    uint8_t changing = 0;
    for (unsigned i = 1; i < kHwprobeStatusReads; ++i)
        changing |= machine.port_in(kMonoStatusPort) ^ first;

    EXPECT_EQ(combination.ax, test.combination_ax);
    EXPECT_EQ(combination.bx, test.combination_bx);
    EXPECT_EQ(ega.bx, test.ega_bx);
    EXPECT_EQ(ega.cx, test.ega_cx);
    EXPECT_EQ(equipment.ax & 0x30, test.video_bits);
    EXPECT_EQ(machine.memory().read_word(model::linear(0x40, 0x10)), equipment.ax);
    EXPECT_EQ(machine.memory().read_byte(model::linear(0x40, 0x49)), test.mode);
    EXPECT_EQ(machine.memory().read_word(model::linear(0x40, 0x63)), test.crtc);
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
                 0xFF, 0x00},
        // The VGA's BIOS answers for both: the MDA active, the VGA's own EGA information.
        CardCase{"MdaBesideVga", Card::kMdaBesideVga, 0x1A1A, 0x0801, 0x0003, 0x0009, 0x30, kMono,
                 kMonoCrtc, 0x00, 0x09}),
    CaseName());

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

    machine.issue_without_cpu(0x12, regs);

    EXPECT_EQ(regs.ax, 512);
    EXPECT_EQ(machine.memory().read_word(model::linear(0x40, 0x13)), 512);
}

TEST(Mouse, Reset_AnswersOnlyWithADriver) {
    for (const bool present : {true, false}) {
        model::MachineConfig config;
        config.mouse = present;
        model::Machine machine(config);
        model::Registers regs = registers(0);

        machine.issue_without_cpu(0x33, regs);

        EXPECT_EQ(regs.ax, present ? 0xFFFF : 0x0000) << present;
        EXPECT_EQ(regs.bx, present ? 2 : kUntouched) << present;
        EXPECT_EQ(machine.records().mouse_resets, present ? 1u : 0u) << present;
    }
}

struct VersionCase {
    const char* name;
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

    machine.issue_without_cpu(0x21, regs);

    EXPECT_EQ(regs.ax, GetParam().ax);
}

INSTANTIATE_TEST_SUITE_P(Versions, DosVersion,
                         testing::Values(VersionCase{"Dos5_00", 5, 0, 0x0005},
                                         VersionCase{"Dos3_30", 3, 30, 0x1E03},
                                         VersionCase{"Dos2_11", 2, 11, 0x0B02},
                                         // DOS 1 lacks the function and leaves AL = 0.
                                         VersionCase{"Dos1_25", 1, 25, 0x3000}),
                         CaseName());

TEST(Dos, SelectDisk_ChangesOnlyToValidDrivesAndAlwaysCountsLetters) {
    model::Machine machine; // drives A: and C:, five letters, C: current
    std::vector<uint8_t> answers;
    for (const uint8_t drive : {1, 0, 7}) {
        model::Registers regs = registers(0x0E00, kUntouched, kUntouched, drive);
        machine.issue_without_cpu(0x21, regs);
        answers.push_back(uint8_t(regs.ax));
    }

    EXPECT_EQ(answers, (std::vector<uint8_t>{5, 5, 5}));
    EXPECT_EQ(machine.dos().current_drive(), 0);
    EXPECT_EQ(machine.records().selected_disks, (std::vector<uint8_t>{1, 0, 7}));
}

// A drive DOS lists but whose letter lies at or past LASTDRIVE is no drive.
TEST(Dos, DriveValid_OnlyBelowTheLetterCount) {
    model::MachineConfig config;
    config.valid_drives = {0, 2, 4, 5, 6};
    config.drive_letters = 5;
    const model::Machine machine(config);
    std::string valid;
    for (uint8_t drive = 0; drive < 8; ++drive)
        valid += machine.dos().drive_valid(drive) ? char('A' + drive) : '-';
    EXPECT_EQ(valid, "A-C-E---");
}

using model::Registers;
using Config = model::MachineConfig;

// Where the register table's cases keep their text and their buffer in the program's block.
constexpr uint16_t kTextOffset = 0x0200;
constexpr uint16_t kBufferOffset = 0x0300;

// Every register holds a value of its own and carry is set, so an answer in the wrong register,
// a register changed by mistake, or a success that leaves carry set shows.
Registers filled(uint16_t data_segment) {
    Registers regs{};
    regs.ax = 0x0A0A;
    regs.bx = 0x0B0B;
    regs.cx = 0x0C0C;
    regs.dx = kTextOffset;
    regs.si = kBufferOffset;
    regs.di = 0xD1D1;
    regs.bp = 0xB9B9;
    regs.sp = 0xFFF0;
    regs.ds = data_segment;
    regs.es = 0xE5E5;
    regs.ss = data_segment;
    regs.cs = data_segment;
    regs.ip = 0x0102;
    regs.flags = 0x0202 | dos_layout::kCarryFlag;
    regs.fs = 0xF5F5;
    regs.gs = 0x6565;
    for (uint16_t i = 0; i < 8; ++i)
        regs.upper[i] = uint16_t(0x1000 * (i + 1));
    return regs;
}

// Names each register that differs, with both values.
std::string differences(const Registers& expected, const Registers& actual) {
    struct Field {
        const char* name;
        uint16_t Registers::*member;
    };
    static constexpr Field kFields[] = {
        {"ax", &Registers::ax},       {"bx", &Registers::bx}, {"cx", &Registers::cx},
        {"dx", &Registers::dx},       {"si", &Registers::si}, {"di", &Registers::di},
        {"bp", &Registers::bp},       {"sp", &Registers::sp}, {"ds", &Registers::ds},
        {"es", &Registers::es},       {"ss", &Registers::ss}, {"cs", &Registers::cs},
        {"ip", &Registers::ip},       {"fs", &Registers::fs}, {"gs", &Registers::gs},
        {"flags", &Registers::flags},
    };
    std::string text;
    const auto note = [&](const std::string& name, uint16_t want, uint16_t got) {
        if (want != got)
            text +=
                " " + name + " " + model::hex(got, 4) + " (expected " + model::hex(want, 4) + ")";
    };
    for (const Field& field : kFields)
        note(field.name, expected.*field.member, actual.*field.member);
    for (size_t i = 0; i < 8; ++i)
        note("upper[" + std::to_string(i) + "]", expected.upper[i], actual.upper[i]);
    return text;
}

struct RegisterCase {
    const char* name;
    std::function<void(Config&)> configure; // may be empty
    std::function<void(Registers&)> in;     // changes to the filled registers
    // What the call changes in the registers; `psp` is the loaded program's.
    std::function<void(Registers&, uint16_t psp)> out;
    std::string displayed = {}; // standard output afterwards
    dos_layout::FarAddress vector_60h = model::Machine::service_entry(0x60);
};

void clear_carry(Registers& regs) {
    regs.flags &= uint16_t(~dos_layout::kCarryFlag);
}
void set_carry(Registers& regs) {
    regs.flags |= dos_layout::kCarryFlag;
}
auto dos(uint8_t major) {
    return [major](Config& config) { config.dos_major = major; };
}
auto with_ax(uint16_t ax) {
    return [ax](Registers& regs) { regs.ax = ax; };
}
auto ax_becomes(uint16_t ax) {
    return [ax](Registers& regs, uint16_t) { regs.ax = ax; };
}
void unchanged(Registers&, uint16_t) {}
void one_floppy(Config& config) {
    config.valid_drives = {0, 1};
    config.drive_map = {{0, 1}, {1, 1}};
}
void psp_in_bx(Registers& regs, uint16_t psp) {
    regs.bx = psp;
}

class DosRegisters : public testing::TestWithParam<RegisterCase> {};

// The register face of int 21h with a program loaded, its text at DS:DX and its buffer at DS:SI.
TEST_P(DosRegisters, Interrupt_ChangesOnlyWhatTheFunctionReturns) {
    const RegisterCase& test = GetParam();
    Config config;
    config.directories[2] = "DOS";
    if (test.configure) test.configure(config);
    model::Machine machine(config);
    const uint16_t psp = model::load_program(machine, {0xC3}, "").cs;
    machine.memory().write_bytes(model::linear(psp, kTextOffset), "Hi$");
    Registers regs = filled(psp);
    test.in(regs);
    Registers expected = regs;
    test.out(expected, psp);

    machine.issue_without_cpu(0x21, regs);

    EXPECT_EQ(differences(expected, regs), "");
    EXPECT_EQ(machine.output(1), test.displayed);
    const dos_layout::FarAddress vector = machine.memory().vector(0x60);
    EXPECT_EQ(model::hex(vector.segment, 4) + ":" + model::hex(vector.offset, 4),
              model::hex(test.vector_60h.segment, 4) + ":" + model::hex(test.vector_60h.offset, 4));
    // A function the DOS lacks is an answer of that DOS, not a service the model leaves out.
    EXPECT_TRUE(machine.records().unknown_services.empty());
    EXPECT_TRUE(machine.records().stray_writes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Functions, DosRegisters,
    testing::Values(
        // DOSBox leaves every register as it was (measured), AL included.
        RegisterCase{"DisplayString_09h", {}, with_ax(0x0900), unchanged, "Hi"},
        RegisterCase{"CurrentDrive_19h", {}, with_ax(0x19FF), ax_becomes(0x1902)},
        RegisterCase{"CurrentDrive_19hOnDos1", dos(1), with_ax(0x19FF), ax_becomes(0x1902)},
        RegisterCase{"SetVector_25h",
                     {},
                     [](Registers& r) {
                         r.ax = 0x2560;
                         r.ds = 0x1234;
                         r.dx = 0x5678;
                     },
                     unchanged,
                     "",
                     {0x1234, 0x5678}},
        RegisterCase{"Version_30h",
                     {},
                     with_ax(0x3000),
                     [](Registers& r, uint16_t) {
                         r.ax = 0x0005;
                         r.bx = 0;
                         r.cx = 0;
                     }},
        RegisterCase{"GetVector_35h",
                     {},
                     with_ax(0x3560),
                     [](Registers& r, uint16_t) {
                         r.es = model::Machine::service_entry(0x60).segment;
                         r.bx = model::Machine::service_entry(0x60).offset;
                     }},
        RegisterCase{"Write_40hClearsCarry",
                     {},
                     [](Registers& r) {
                         r.ax = 0x4000;
                         r.bx = 1;
                         r.cx = 2;
                     },
                     [](Registers& r, uint16_t) {
                         r.ax = 2;
                         clear_carry(r);
                     },
                     "Hi"},
        RegisterCase{"Write_40hFailingHandleSetsCarry", [](Config& c) { c.failing_handles = {1}; },
                     [](Registers& r) {
                         r.ax = 0x4000;
                         r.bx = 1;
                         r.cx = 2;
                         clear_carry(r);
                     },
                     [](Registers& r, uint16_t) {
                         r.ax = 5;
                         set_carry(r);
                     }},
        RegisterCase{"CurrentDirectory_47hClearsCarry",
                     {},
                     [](Registers& r) {
                         r.ax = 0x4700;
                         r.dx = 0x0000;
                     },
                     [](Registers& r, uint16_t) { clear_carry(r); }},
        RegisterCase{"CurrentDirectory_47hInvalidDriveSetsCarry",
                     {},
                     [](Registers& r) {
                         r.ax = 0x4700;
                         r.dx = 0x0002; // B:
                         clear_carry(r);
                     },
                     [](Registers& r, uint16_t) {
                         r.ax = 0x000F;
                         set_carry(r);
                     }},
        // The drive map as measured: FreeDOS and DOSBox-X answer A: for both letters of one
        // floppy drive; BL = 0 asks for the current drive (C:, its only letter).
        RegisterCase{"DriveMap_440EhPhantomLetterGivesTheOther", one_floppy,
                     [](Registers& r) {
                         r.ax = 0x440E;
                         r.bx = 0x0002; // B:
                     },
                     [](Registers& r, uint16_t) {
                         r.ax = 0x4401;
                         clear_carry(r);
                     }},
        RegisterCase{"DriveMap_440EhCurrentDriveOnlyLetter",
                     {},
                     [](Registers& r) {
                         r.ax = 0x440E;
                         r.bx = 0x0000;
                     },
                     [](Registers& r, uint16_t) {
                         r.ax = 0x4400;
                         clear_carry(r);
                     }},
        RegisterCase{"DriveMap_440EhUnmappedDriveSetsCarry",
                     {},
                     [](Registers& r) {
                         r.ax = 0x440E;
                         r.bx = 0x0004; // D:
                         clear_carry(r);
                     },
                     [](Registers& r, uint16_t) {
                         r.ax = 0x000F;
                         set_carry(r);
                     }},
        // DOS 3.2 is the first that knows the function; an older one refuses it as invalid.
        RegisterCase{"DriveMap_440EhInvalidBeforeDos3_20",
                     [](Config& c) {
                         one_floppy(c);
                         c.dos_major = 3;
                         c.dos_minor = 10;
                     },
                     [](Registers& r) {
                         r.ax = 0x440E;
                         r.bx = 0x0002;
                         clear_carry(r);
                     },
                     [](Registers& r, uint16_t) {
                         r.ax = 0x0001;
                         set_carry(r);
                     }},
        RegisterCase{"ProcessHeader_51h", {}, with_ax(0x5100), psp_in_bx},
        RegisterCase{"ProcessHeader_51hOnDos2", dos(2), with_ax(0x5100), psp_in_bx},
        RegisterCase{"ProcessHeader_62hOnDos3", dos(3), with_ax(0x6200), psp_in_bx},
        // A function the DOS lacks comes back with AL = 0 and nothing else changed.
        RegisterCase{"ProcessHeader_62hMissingOnDos2", dos(2), with_ax(0x62FF), ax_becomes(0x6200)},
        RegisterCase{"ListOfLists_52h",
                     {},
                     with_ax(0x5200),
                     [](Registers& r, uint16_t) {
                         r.es = 0x0070;
                         r.bx = 0x0026;
                     }},
        RegisterCase{"ListOfLists_52hMissingOnDos1", dos(1), with_ax(0x52FF), ax_becomes(0x5200)}),
    CaseName());

// What the worst DOS changed of a call's registers, by name: the halves of AX, the other
// registers, CF, DF and the other status flags apart, and "upper" for any upper half.
std::string worst_dos_changes(const Registers& plain, const Registers& worst) {
    std::string names;
    const auto note = [&names](const char* name, bool changed) {
        if (changed) names += names.empty() ? name : std::string(" ") + name;
    };
    note("AH", plain.ax >> 8 != worst.ax >> 8);
    note("AL", uint8_t(plain.ax) != uint8_t(worst.ax));
    const uint16_t Registers::*const words[] = {&Registers::bx, &Registers::cx, &Registers::dx,
                                                &Registers::si, &Registers::di, &Registers::bp,
                                                &Registers::sp, &Registers::ds, &Registers::es,
                                                &Registers::ss, &Registers::fs, &Registers::gs};
    const char* const word_names[] = {"bx", "cx", "dx", "si", "di", "bp",
                                      "sp", "ds", "es", "ss", "fs", "gs"};
    for (size_t i = 0; i < std::size(words); ++i)
        note(word_names[i], plain.*words[i] != worst.*words[i]);
    const uint16_t flags = plain.flags ^ worst.flags;
    note("CF", flags & dos_layout::kCarryFlag);
    note("DF", flags & dos_layout::kDirectionFlag);
    note("status", flags & ~(dos_layout::kCarryFlag | dos_layout::kDirectionFlag));
    note("upper", !std::equal(std::begin(plain.upper), std::end(plain.upper), worst.upper));
    return names;
}

struct WorstDosCase {
    const char* name;
    uint8_t number;
    std::function<void(Registers&)> in; // changes to the filled registers
    const char* changed;                // what worst_dos_changes names
};

void PrintTo(const WorstDosCase& test, std::ostream* out) {
    *out << test.name;
}

class WorstDosCall : public testing::TestWithParam<WorstDosCase> {};

// The worst DOS changes what the service's row lets it, on a program loaded as for DosRegisters,
// and never what the service answers in.
TEST_P(WorstDosCall, Interrupt_ChangesWhatTheRowAllows) {
    const WorstDosCase& test = GetParam();
    Registers after[2];
    for (const bool worst : {false, true}) {
        Config config;
        if (worst) config.contract_changes = model::kEveryChange;
        model::Machine machine(config);
        const uint16_t psp = model::load_program(machine, {0xC3}, "").cs;
        machine.memory().write_bytes(model::linear(psp, kTextOffset), "Hi$");
        Registers regs = filled(psp);
        test.in(regs);
        machine.issue_without_cpu(test.number, regs);
        ASSERT_EQ(machine.records().fault, "");
        after[worst] = regs;
    }
    EXPECT_EQ(worst_dos_changes(after[0], after[1]), test.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WorstDosCall,
    testing::Values(
        WorstDosCase{"CurrentDrive_19hAnswersInAl", 0x21, with_ax(0x19FF),
                     "AH fs gs CF DF status upper"},
        WorstDosCase{"Version_30hAnswersInAx", 0x21, with_ax(0x3000), "fs gs CF DF status upper"},
        WorstDosCase{"Write_40hAnswersInCarry", 0x21,
                     [](Registers& r) {
                         r.ax = 0x4000;
                         r.bx = 1;
                         r.cx = 2;
                     },
                     "fs gs DF status upper"},
        // EXEC's own return already changes all it may.
        WorstDosCase{"Exec_4bhNothingMore", 0x21, with_ax(0x4B00), ""},
        WorstDosCase{"DisplayCombination_10hAlsoBpSiDi", 0x10, with_ax(0x1A00),
                     "AH si di bp fs gs CF DF status upper"},
        WorstDosCase{"EgaInformation_10hAlsoBpSiDi", 0x10,
                     [](Registers& r) {
                         r.ax = 0x1200;
                         r.bx = 0x0010;
                     },
                     "si di bp fs gs CF DF status upper"},
        WorstDosCase{"Equipment_11hAnswersInAx", 0x11, with_ax(0x0000), "fs gs CF DF status upper"},
        WorstDosCase{"MouseReset_33hAnswersInAxAndBx", 0x33, with_ax(0x0000),
                     "fs gs CF DF status upper"}),
    CaseName());

// The worst DOS in one service only, as the tests of a single call ask for it: the service named
// changes what its row allows; any other, of the same interrupt or another, comes back as plain.
TEST(WorstDosInOneService, Interrupt_OnlyTheNamedServiceChanges) {
    struct Call {
        const char* name;
        uint8_t number;
        uint16_t ax;
        const char* changed;
    };
    const model::ServiceId named{0x21, 0x30};
    const Call calls[] = {
        {"the named 21h/30h", 0x21, 0x3000, "fs gs CF DF status upper"},
        {"21h/19h, same interrupt", 0x21, 0x19FF, ""},
        {"11h, whose AH is 30h too", 0x11, 0x3000, ""},
    };
    for (const Call& call : calls) {
        Registers after[2];
        for (const bool worst : {false, true}) {
            Config config;
            if (worst) {
                config.contract_changes = model::kEveryChange;
                config.contract_changes_only_in = named;
            }
            model::Machine machine(config);
            const uint16_t psp = model::load_program(machine, {0xC3}, "").cs;
            Registers regs = filled(psp);
            regs.ax = call.ax;
            machine.issue_without_cpu(call.number, regs);
            ASSERT_EQ(machine.records().fault, "") << call.name;
            after[worst] = regs;
        }
        EXPECT_EQ(worst_dos_changes(after[0], after[1]), call.changed) << call.name;
    }
}

struct DirectoryCase {
    const char* name;
    std::string path;
    uint32_t room;    // bytes from the buffer to the end of the program's block
    bool stray;       // the 64 bytes reach past the block
    std::string text; // what DOS puts into the buffer
};

class DosCurrentDirectory : public testing::TestWithParam<DirectoryCase> {};

// The caller hands DOS 64 bytes; that they must all be the program's does not depend on the path.
TEST_P(DosCurrentDirectory, CurrentDirectory_BufferMustBeTheProgramsAll64Bytes) {
    const DirectoryCase& test = GetParam();
    Config config;
    config.directories[2] = test.path;
    model::Machine machine(config);
    const uint16_t psp = model::load_program(machine, {0xC3}, "").cs;
    const uint32_t buffer =
        model::linear(psp, 0) + machine.dos().program_paragraphs() * 16u - test.room;
    Registers regs = registers(0x4700, kUntouched, kUntouched, 0);
    regs.ds = uint16_t(buffer >> 4);
    regs.si = uint16_t(buffer & 0xF);

    machine.issue_without_cpu(0x21, regs);

    EXPECT_EQ(regs.flags & dos_layout::kCarryFlag, 0);
    EXPECT_EQ(machine.memory().read_bytes(buffer, uint32_t(test.text.size())), test.text);
    const auto& strays = machine.records().stray_writes;
    ASSERT_EQ(strays.size(), test.stray ? 1u : 0u);
    if (test.stray) {
        EXPECT_EQ(strays[0].address, buffer);
        EXPECT_EQ(strays[0].size, 64u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, DosCurrentDirectory,
    testing::Values(DirectoryCase{"RootInTheLast64Bytes", "", 64, false, std::string(1, '\0')},
                    DirectoryCase{"RootOneByteShort", "", 63, true, std::string(1, '\0')},
                    DirectoryCase{"PathInTheLast64Bytes", "DOS\\TOOLS", 64, false,
                                  std::string("DOS\\TOOLS\0", 10)},
                    DirectoryCase{"PathOneByteShort", "DOS\\TOOLS", 63, true,
                                  std::string("DOS\\TOOLS\0", 10)},
                    DirectoryCase{"LongPathCutTo63", std::string(70, 'D'), 64, false,
                                  std::string(63, 'D') + '\0'}),
    CaseName());

// INT 20h ends the process whose header CS names: from an .EXE's code segment it is a fault.
TEST(Dos, Int20_EndsOnlyWithCsAtTheProcessHeader) {
    struct Case {
        const char* name;
        uint16_t cs_past_psp;
        bool ends;
    };
    for (const Case& c :
         {Case{"CS at the process header", 0, true}, Case{"CS at the image", 0x10, false}}) {
        SCOPED_TRACE(c.name);
        model::Machine machine;
        const uint16_t psp = model::load_program(machine, {0xC3}, "").cs;
        Registers regs = registers(0);
        regs.cs = uint16_t(psp + c.cs_past_psp);

        machine.issue_without_cpu(0x20, regs);

        EXPECT_EQ(machine.records().terminated, c.ends);
        EXPECT_EQ(machine.records().fault.empty(), c.ends) << machine.records().fault;
    }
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
    model::write_chain(machine.memory(), kResizeFirst,
                       {{model::kMiddleBlock, kCaller, 0x20, {}},
                        {model::kMiddleBlock, kAOwner, 0x100, {}},
                        {model::kMiddleBlock, model::kFreeOwner, 0x30, {}},
                        {model::kMiddleBlock, model::kFreeOwner, 0x1F, {}},
                        {model::kLastBlock, 0x0777, 0x10, {}}});
    machine.dos().set_first_mcb(kResizeFirst);
    machine.dos().set_program(kCaller, 0);
    if (test.damage == Damage::kFirstFreeHeader)
        machine.memory().write_byte(model::linear(kBlockA + 0x100, 0), '#');
    if (test.damage == Damage::kNoHeader)
        machine.memory().write_byte(model::linear(test.segment - 1, 0), 0);
    const model::Block before = model::read_block(machine.memory(), uint16_t(test.segment - 1));
    model::Registers regs = registers(0x4A00, test.paragraphs);
    regs.es = test.segment;
    regs.flags = dos_layout::kCarryFlag; // success must clear it

    machine.issue_without_cpu(0x21, regs);

    EXPECT_EQ((regs.flags & dos_layout::kCarryFlag) != 0, test.error != 0);
    if (test.error != 0) {
        EXPECT_EQ(regs.ax, test.error);
    }
    EXPECT_EQ(regs.bx, test.bx);
    const model::Block after = model::read_block(machine.memory(), uint16_t(test.segment - 1));
    EXPECT_EQ(after.paragraphs, test.size);
    const bool to_caller = test.owner_to_caller && behaviour == model::ResizeOwner::kCaller;
    EXPECT_EQ(after.owner, to_caller ? kCaller : before.owner);
    if (test.damage == Damage::kNone) {
        const auto arena = machine.arena();
        EXPECT_EQ(arena.back().mcb_segment + arena.back().block.paragraphs + 1, kChainEnd)
            << "the chain ends where it did";
        EXPECT_EQ(arena.back().block.signature, model::kLastBlock);
    }
    ASSERT_EQ(machine.records().resize_requests.size(), 1u);
    EXPECT_EQ(machine.records().resize_requests[0].granted, test.error == 0);
}

// A last block that runs past segment FFFFh, as DOSBox and DOSBox-X answer for it (measured with
// a probe that gave its own block such a size): growth is refused with the size it has, a shrink
// leaves a free last block up to the same end. A header that would lie past FFFFh is a trashed
// arena (unmeasured: no segment reaches it).
TEST(Dos, Resize_ChainPastSegmentFFFFh) {
    struct Case {
        const char* name;
        std::vector<model::Block> chain; // from F000h, the caller's block first
        uint16_t paragraphs;
        uint16_t error; // 0 when granted
        uint16_t bx;    // BX after the call
        model::Block after;
        std::optional<model::Block> rest; // the header after the block, when one is written
    };
    constexpr uint16_t kFirst = 0xF000, kBlock = kFirst + 1;
    const model::Block past_end{model::kLastBlock, kBlock, 0x1000, {}};
    const Case cases[] = {
        {"last block grown", {past_end}, 0x1001, 8, 0x1000, past_end, std::nullopt},
        {"last block shrunk",
         {past_end},
         0x10,
         0,
         0x10,
         {model::kMiddleBlock, kBlock, 0x10, {}},
         model::Block{model::kLastBlock, model::kFreeOwner, 0x10001 - (kBlock + 0x10) - 1, {}}},
        {"last block at its size", {past_end}, 0x1000, 0, 0x1000, past_end, std::nullopt},
        {"what is left would start past FFFFh",
         {past_end},
         0x0FFF,
         7,
         0x0FFF,
         past_end,
         std::nullopt},
        {"next header at FFFFh",
         {{model::kMiddleBlock, kBlock, 0x0FFE, {}}, {model::kLastBlock, 0, 0x10, {}}},
         0x1000,
         7,
         0x1000,
         {model::kMiddleBlock, kBlock, 0x0FFE, {}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::Machine machine;
        model::write_chain(machine.memory(), kFirst, c.chain);
        machine.dos().set_first_mcb(kFirst);
        machine.dos().set_program(kBlock, 0);
        const uint16_t rest_segment = uint16_t(kBlock + c.after.paragraphs);
        const std::string rest_before =
            machine.memory().read_bytes(model::linear(rest_segment, 0), 16);
        model::Registers regs = registers(0x4A00, c.paragraphs);
        regs.es = kBlock;

        machine.issue_without_cpu(0x21, regs);

        EXPECT_EQ((regs.flags & dos_layout::kCarryFlag) != 0, c.error != 0);
        if (c.error != 0) {
            EXPECT_EQ(regs.ax, c.error);
        }
        EXPECT_EQ(regs.bx, c.bx);
        const model::Block after = model::read_block(machine.memory(), kFirst);
        EXPECT_EQ(after.signature, c.after.signature);
        EXPECT_EQ(after.owner, c.after.owner);
        EXPECT_EQ(after.paragraphs, c.after.paragraphs);
        if (c.rest) {
            const model::Block rest = model::read_block(machine.memory(), rest_segment);
            EXPECT_EQ(rest.signature, c.rest->signature);
            EXPECT_EQ(rest.owner, c.rest->owner);
            EXPECT_EQ(rest.paragraphs, c.rest->paragraphs);
        } else {
            EXPECT_EQ(machine.memory().read_bytes(model::linear(rest_segment, 0), 16), rest_before);
        }
    }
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
