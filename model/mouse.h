// The mouse driver behind int 33h.
#pragma once

#include <cstdint>
#include <optional>

#include "model/config.h"
#include "model/service.h"

namespace model {

class Mouse {
public:
    Mouse(const MachineConfig& config, Records& records) : config_(config), records_(records) {}

    bool present() const { return config_.mouse; }
    std::optional<uint16_t> reset(); // button count, or nothing without a driver
    // Its rows (mouse.cpp): the calls it answers, each with its handler (model/service.h).
    static std::span<const Service<Mouse>> services();

private:
    const MachineConfig& config_;
    Records& records_;
};

} // namespace model
