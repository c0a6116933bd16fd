// One row per service the model provides: the call it answers, its handler, the first DOS that
// has it, and what the register contract (model/contract.h) lets the worst DOS change on return.
// A call without a row is one the model lacks, and ends the run (Machine::serve).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "model/contract.h"
#include "model/registers.h"
#include "platform/service_table.h"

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
constexpr const Service<Device>* row_of(const Service<Device> (&rows)[N], ServiceId service) {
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

// The Answer bits of a line of the services the programs call (platform/service_table.h).
constexpr uint8_t answers_of(const platform::Service& line) {
    uint8_t answers = 0;
    if ((line.answers & platform::kAx) == platform::kAx)
        answers |= kAnswerAx;
    else if (line.answers_any(platform::kAl))
        answers |= kAnswerAl;
    if (line.answers_any(platform::kBx)) answers |= kAnswerBx;
    if (line.answers_any(platform::kCx)) answers |= kAnswerCx;
    if (line.answers_any(platform::kSi)) answers |= kAnswerSi;
    if (line.answers_any(platform::kDi)) answers |= kAnswerDi;
    if (line.answers_any(platform::kEs)) answers |= kAnswerEs;
    if (line.carry != platform::Carry::kNothing) answers |= kAnswerCarry;
    return answers;
}

// Whether `line`, when it is a call of interrupt `first` or `second`, has its row in `rows` and
// the row answers in exactly the registers of the line: the model then changes, on the worst
// DOS, every register a program may keep across the call and spares each one it reads. The
// compiler's message names the line.
template <const auto& Rows, const platform::Service& Line, uint8_t First, uint8_t Second>
constexpr bool row_agrees() {
    if constexpr (Line.interrupt == First || Line.interrupt == Second) {
        constexpr auto* row = row_of(Rows, {Line.interrupt, uint8_t(Line.selection.ax >> 8)});
        static_assert(row != nullptr, "no row answers this line");
        static_assert(row->terms.answers == answers_of(Line),
                      "the row answers in other registers than this line");
    }
    return true;
}

// Every line of platform/service_table.h, for the rows of interrupts `first` and `second`.
template <const auto& Rows, uint8_t First, uint8_t Second, size_t... I>
constexpr bool rows_agree(std::index_sequence<I...>) {
    return (row_agrees<Rows, *platform::kServices[I], First, Second>() && ...);
}
template <const auto& Rows, uint8_t First, uint8_t Second = First>
constexpr bool rows_agree_with_the_lines() {
    return rows_agree<Rows, First, Second>(
        std::make_index_sequence<sizeof platform::kServices / sizeof *platform::kServices>());
}

} // namespace model
