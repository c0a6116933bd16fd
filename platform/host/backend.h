// The host backend: the platform services run against a modelled PC.
#pragma once

#include <stdint.h>

#include "platform/service_table.h"

namespace model {
class Machine;
}

namespace platform {

namespace host {

// The machine that the services act on until another one is attached.
void attach(model::Machine& machine);
// The machine attached; a test's error when there is none.
model::Machine& machine();

} // namespace host

// The offset in the program's segment at which DOS finds the `count` bytes at `bytes`, or the
// text at `text` up to and with `end`: where the logic's own bytes lie (a constant, a variable of
// the host), they are lent to the program's block until the next call has returned.
uint16_t near_bytes(const void* bytes, uint16_t count);
uint16_t near_text(const char* text, char end);

// Issues `service` through the model's interrupt with `in` in the registers it takes; gives back
// the registers it answers in and the carry.
ServiceRegisters issue(const Service& service, const ServiceRegisters& in);

// The one call of every service: `args` in the registers the line takes (AX, BX, CX, DX, SI, DI,
// ES in that order).
template <const Service& S, class... Args> ServiceRegisters call(Args... args) {
    static_assert(sizeof...(Args) == argument_count(S), "one argument a register");
    const uint16_t values[] = {uint16_t(args)..., 0};
    uint16_t ServiceRegisters::*const fields[] = {
        &ServiceRegisters::ax, &ServiceRegisters::bx, &ServiceRegisters::cx, &ServiceRegisters::dx,
        &ServiceRegisters::si, &ServiceRegisters::di, &ServiceRegisters::es};
    ServiceRegisters in;
    for (int i = 0; i < 7; ++i)
        if (const int index = argument_index(S, kArgumentRegisters[i]); index >= 0)
            in.*fields[i] = values[index];
    return issue(S, in);
}

} // namespace platform
