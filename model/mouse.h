// The mouse driver behind int 33h.
#pragma once

#include <cstdint>
#include <optional>

#include "model/config.h"
#include "model/contract.h"

namespace model {

class Mouse {
public:
    Mouse(const MachineConfig& config, Records& records) : config_(config), records_(records) {}

    bool present() const { return config_.mouse; }
    std::optional<uint16_t> reset(); // button count, or nothing without a driver
    // Int 33h by its row (mouse.cpp): the row's terms, or nullptr when the model lacks the
    // function.
    const ContractTerms* serve(uint8_t number, Registers& regs);
    // The terms of the row that answers `service`, or nullptr when there is none.
    static const ContractTerms* terms_of(ServiceId service);

private:
    const MachineConfig& config_;
    Records& records_;
};

} // namespace model
