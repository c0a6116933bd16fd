// One row per service the model provides: the call it answers, its handler, the first DOS that
// has it, and what the register contract (model/contract.h) lets the worst DOS change on return.
// A call without a row is one the model lacks, and ends the run (Machine::serve).
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/contract.h"
#include "model/registers.h"

namespace model {

// A row's function for an interrupt the model serves as a whole, whatever AH is.
constexpr int16_t kEveryFunction = -1;

template <class Device> struct Service {
    uint8_t number;   // the interrupt
    int16_t function; // AH on entry, or kEveryFunction
    // Answers on the device; false when the model lacks this form of the call (an AL or BL it
    // does not provide).
    bool (*handler)(Device&, Registers&);
    uint8_t first_dos; // the first DOS (major version) that has it; 1 for the BIOS and the mouse
    ContractTerms terms;
};

// The row of `rows` that answers `service`, or nullptr.
template <class Device, size_t N>
const Service<Device>* row_of(const Service<Device> (&rows)[N], ServiceId service) {
    for (const Service<Device>& row : rows)
        if (row.number == service.number &&
            (row.function == kEveryFunction || row.function == service.function))
            return &row;
    return nullptr;
}

// Serves interrupt `number` by the row of `rows` that answers it: the row's terms, or nullptr
// when there is none or its handler lacks the form asked for. A service newer than the running
// DOS answers AL = 0, as DOS answers every function it lacks; that is how version 1 shows.
template <class Device, size_t N>
const ContractTerms* serve_by_row(const Service<Device> (&rows)[N], Device& device,
                                  uint8_t dos_major, uint8_t number, Registers& regs) {
    const Service<Device>* const row = row_of(rows, {number, uint8_t(regs.ax >> 8)});
    if (row == nullptr) return nullptr;
    if (dos_major < row->first_dos) {
        regs.ax &= 0xFF00;
        return &row->terms;
    }
    return row->handler(device, regs) ? &row->terms : nullptr;
}

} // namespace model
