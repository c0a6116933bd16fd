// The BIOS of each video card, the equipment word, the memory size and the monochrome status port.
#include "model/bios.h"

#include "dos_layout/dos_layout.h"
#include "model/layout.h"
#include "model/service.h"

namespace model {

namespace {

constexpr uint16_t kMonoStatusPort = 0x3BA;
// The status port as read through a 1 us ISA bus: bit 0 is the horizontal retrace of an
// 18.4 kHz line (54 reads, the last 7 in retrace), bit 3 the dot stream, which changes all the
// time; an MDA leaves bit 7 alone, a Hercules card puts its vertical sync there, whose 50 Hz frame
// is 20,000 reads.
constexpr uint8_t kHorizontalRetrace = 0x01;
constexpr uint8_t kVideoDots = 0x08;
constexpr uint8_t kVerticalSync = 0x80;
constexpr unsigned kLineReads = 54;
constexpr unsigned kRetraceReads = 7;
constexpr unsigned kSyncHalfPeriod = 10'000;
constexpr uint8_t kOpenBus = 0xFF;
constexpr uint16_t kDiskettePresent = 0x0001;
constexpr uint16_t kVideoMono = 0x0030;
constexpr uint16_t kVideoColor80 = 0x0020;

} // namespace

// Only the boards whose BIOS boots into the monochrome mode set the "80x25 mono" bits; a VGA
// BIOS does so when it finds a mono monitor.
uint16_t Bios::equipment() const {
    const VideoCard card = config_.video;
    const bool mono = card == VideoCard::kMda || card == VideoCard::kHgc ||
                      card == VideoCard::kEgaMono || card == VideoCard::kVgaMono ||
                      card == VideoCard::kMdaBesideVga;
    return kDiskettePresent | (mono ? kVideoMono : kVideoColor80);
}

std::optional<DisplayCombination> Bios::display_combination() const {
    switch (config_.video) {
    case VideoCard::kVgaColor:
        return DisplayCombination{0x08, 0x00};
    case VideoCard::kVgaMono:
        return DisplayCombination{0x07, 0x00};
    case VideoCard::kMcga:
        return DisplayCombination{0x0C, 0x00};
    case VideoCard::kMcgaMono:
        return DisplayCombination{0x0B, 0x00};
    case VideoCard::kMcgaDigital:
        return DisplayCombination{0x0A, 0x00};
    case VideoCard::kMdaBesideVga:
        return DisplayCombination{0x01, 0x08};
    default:
        return std::nullopt;
    }
}

std::optional<EgaInformation> Bios::ega_information() const {
    switch (config_.video) {
    case VideoCard::kEgaColor:
        return EgaInformation{0, 3, 0, 0x07};
    case VideoCard::kEgaMono:
    case VideoCard::kVgaMono:
        return EgaInformation{1, 3, 0, 0x0B};
    case VideoCard::kEgaEnhanced:
    case VideoCard::kVgaColor:
    case VideoCard::kMdaBesideVga:
        return EgaInformation{0, 3, 0, 0x09};
    default:
        return std::nullopt;
    }
}

void Bios::write_data_area(Memory& memory) const {
    const bool mono = (equipment() & kVideoMono) == kVideoMono;
    using Area = dos_layout::BiosDataArea;
    memory.write_field(Area::kSegment, Area::kEquipment, equipment());
    memory.write_field(Area::kSegment, Area::kMemoryKb, config_.memory_kb);
    memory.write_field(Area::kSegment, Area::kVideoMode, mono ? 7 : 3);
    memory.write_field(Area::kSegment, Area::kCrtcPort, mono ? 0x3B4 : 0x3D4);
}

namespace {

// One handler per service, as in dos_services.cpp. A card whose BIOS lacks a video function
// leaves every register as it was, unless it is one of those that change BL or BH all the same:
// that is its answer.

// 10h AX=1A00h: the display combination, AL = 1Ah and BL, BH the active and alternate display.
bool handle_10_1a(Bios& bios, Registers& regs) {
    if (regs.ax != 0x1A00) return false;
    if (const auto combination = bios.display_combination()) {
        regs.set_al(0x1A);
        regs.bx = uint16_t(combination->alternate << 8 | combination->active);
    } else if (const auto bl = bios.config().bl_without_1a00h) {
        regs.set_bl(*bl);
    }
    return true;
}

// 10h AH=12h BL=10h: the EGA information in BX and CX.
bool handle_10_12(Bios& bios, Registers& regs) {
    if (regs.bl() != 0x10) return false;
    if (const auto info = bios.ega_information()) {
        regs.bx = uint16_t(info->mono << 8 | info->memory);
        regs.cx = uint16_t(info->features << 8 | info->switches);
    } else if (const auto bh = bios.config().bh_without_12h) {
        regs.set_bh(*bh);
    }
    return true;
}

// 11h: AX = the equipment word.
bool handle_11(Bios& bios, Registers& regs) {
    regs.ax = bios.equipment();
    return true;
}

// 12h: AX = the memory size in KB.
bool handle_12(Bios& bios, Registers& regs) {
    regs.ax = bios.config().memory_kb;
    return true;
}

// The rows, as DOS's: the BIOS answers under every DOS, and only interrupt 10h may change BP, SI
// and DI besides.
constexpr Service<Bios> kBiosServices[] = {
    {dos_layout::kVideoInterrupt, 0x1A, handle_10_1a, 1, {kAnswerAl | kAnswerBx, kEveryChange}},
    {dos_layout::kVideoInterrupt, 0x12, handle_10_12, 1, {kAnswerBx | kAnswerCx, kEveryChange}},
    {dos_layout::kEquipmentInterrupt, kEveryFunction, handle_11, 1, {kAnswerAx, kServiceChanges}},
    {dos_layout::kMemorySizeInterrupt, kEveryFunction, handle_12, 1, {kAnswerAx, kServiceChanges}},
};
static_assert(rows_agree_with_the_lines<kBiosServices, dos_layout::kVideoInterrupt,
                                        dos_layout::kEquipmentInterrupt>());
static_assert(rows_agree_with_the_lines<kBiosServices, dos_layout::kMemorySizeInterrupt>());

} // namespace

std::span<const Service<Bios>> Bios::services() {
    return kBiosServices;
}

uint8_t Bios::port_in(uint16_t port) {
    const VideoCard card = config_.video;
    const bool mda = card == VideoCard::kMda || card == VideoCard::kMdaBesideVga;
    if (port != kMonoStatusPort || (!mda && card != VideoCard::kHgc)) return kOpenBus;
    const unsigned read = status_reads_++;
    uint8_t status = read % 2 ? kVideoDots : 0;
    if (read % kLineReads >= kLineReads - kRetraceReads) status |= kHorizontalRetrace;
    if (card == VideoCard::kHgc && (read / kSyncHalfPeriod) % 2) status |= kVerticalSync;
    return status;
}

} // namespace model
