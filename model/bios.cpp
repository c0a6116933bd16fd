// The BIOS of each video card, the equipment word, the memory size and the monochrome status port.
#include "model/bios.h"

#include "model/layout.h"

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
                      card == VideoCard::kEgaMono || card == VideoCard::kVgaMono;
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
        return EgaInformation{0, 3, 0, 0x09};
    default:
        return std::nullopt;
    }
}

void Bios::write_data_area(Memory& memory) const {
    const bool mono = (equipment() & kVideoMono) == kVideoMono;
    memory.write_word(linear(kBiosDataSegment, 0x10), equipment());
    memory.write_word(linear(kBiosDataSegment, 0x13), config_.memory_kb);
    memory.write_byte(linear(kBiosDataSegment, 0x49), mono ? 7 : 3);
    memory.write_word(linear(kBiosDataSegment, 0x63), mono ? 0x3B4 : 0x3D4);
}

bool Bios::video_service(Registers& regs) {
    if (regs.ax == 0x1A00) {
        if (const auto combination = display_combination()) {
            regs.ax = uint16_t((regs.ax & 0xFF00) | 0x1A);
            regs.bx = uint16_t(combination->alternate << 8 | combination->active);
        } else if (config_.bl_without_1a00h) {
            regs.bx = uint16_t((regs.bx & 0xFF00) | *config_.bl_without_1a00h);
        }
        return true;
    }
    if (regs.ax >> 8 == 0x12 && (regs.bx & 0xFF) == 0x10) {
        if (const auto info = ega_information()) {
            regs.bx = uint16_t(info->mono << 8 | info->memory);
            regs.cx = uint16_t(info->features << 8 | info->switches);
        } else if (config_.bh_without_12h) {
            regs.bx = uint16_t(*config_.bh_without_12h << 8 | (regs.bx & 0x00FF));
        }
        return true;
    }
    return false;
}

bool Bios::serve(uint8_t number, Registers& regs) {
    switch (number) {
    case 0x10:
        return video_service(regs);
    case 0x11:
        regs.ax = equipment();
        return true;
    case 0x12:
        regs.ax = memory_size_kb();
        return true;
    default:
        return false;
    }
}

uint8_t Bios::port_in(uint16_t port) {
    const VideoCard card = config_.video;
    if (port != kMonoStatusPort || (card != VideoCard::kMda && card != VideoCard::kHgc))
        return kOpenBus;
    const unsigned read = status_reads_++;
    uint8_t status = read % 2 ? kVideoDots : 0;
    if (read % kLineReads >= kLineReads - kRetraceReads) status |= kHorizontalRetrace;
    if (card == VideoCard::kHgc && (read / kSyncHalfPeriod) % 2) status |= kVerticalSync;
    return status;
}

} // namespace model
