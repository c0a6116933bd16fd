// The BIOS: the video card's services and status port, the equipment word and the memory size.
#pragma once

#include <cstdint>
#include <optional>

#include "model/config.h"
#include "model/memory.h"
#include "model/service.h"

namespace model {

struct DisplayCombination {
    uint8_t active;
    uint8_t alternate;
};

struct EgaInformation {
    uint8_t mono;     // BH
    uint8_t memory;   // BL
    uint8_t features; // CH
    uint8_t switches; // CL
};

class Bios {
public:
    explicit Bios(const MachineConfig& config) : config_(config) {}

    // The words and bytes of the BIOS data area the model's programs read.
    void write_data_area(Memory& memory) const;
    uint16_t equipment() const;
    std::optional<DisplayCombination> display_combination() const;
    std::optional<EgaInformation> ega_information() const;
    // The machine's BIOS as configured: its memory size and what a BIOS that lacks function
    // 1A00h or 12h/10h leaves in BL or BH all the same.
    const MachineConfig& config() const { return config_; }
    uint8_t port_in(uint16_t port);

    // Its rows (bios.cpp): the calls it answers, each with its handler (model/service.h).
    static std::span<const Service<Bios>> services();

private:
    const MachineConfig& config_;
    unsigned status_reads_ = 0;
};

} // namespace model
