// One row per service the model provides: the call it answers, its handler, the first DOS that
// has it, and what the register contract (model/contract.h) lets the worst DOS change on return.
// A call without a row is one the model lacks, and ends the run (Machine::serve).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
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
template <class Rows> constexpr auto row_of(const Rows& rows, ServiceId service) {
    for (const auto& row : rows)
        if (row.number == service.number &&
            (row.function == kEveryFunction || row.function == service.function))
            return &row;
    return static_cast<decltype(&*std::begin(rows))>(nullptr);
}

// Each device (Dos, Bios, Mouse) gives its rows as `static std::span<const Service<Device>>
// services()`; these two serve every device by them.

// The terms of the row of `Device` that answers `service`, or nullptr when there is none.
template <class Device> const ContractTerms* terms_of(ServiceId service) {
    const Service<Device>* const row = row_of(Device::services(), service);
    return row == nullptr ? nullptr : &row->terms;
}

// Serves interrupt `number` by the row of `device` that answers it: the row's terms, or nullptr
// when there is none or its handler lacks the form asked for. A service newer than the running
// DOS answers AL = 0, as DOS answers every function it lacks; that is how version 1 shows.
template <class Device>
const ContractTerms* serve(Device& device, uint8_t dos_major, uint8_t number, Registers& regs) {
    const Service<Device>* const row = row_of(Device::services(), {number, regs.ah()});
    if (row == nullptr) return nullptr;
    if (dos_major < row->first_dos) {
        regs.set_al(0);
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
