// The mouse driver behind int 33h.
#pragma once

#include <cstdint>
#include <optional>

#include "model/machine_types.h"

namespace model {

class Mouse {
public:
    Mouse(const MachineConfig& config, Records& records) : config_(config), records_(records) {}

    std::optional<uint16_t> reset(); // button count, or nothing without a driver
    // False when the model lacks the function.
    bool serve(Registers& regs);

private:
    const MachineConfig& config_;
    Records& records_;
};

} // namespace model
