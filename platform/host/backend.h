// The host backend: the platform services run against a modelled PC.
#pragma once

namespace model {
class Machine;
}

namespace platform::host {

// The machine that the services act on until another one is attached.
void attach(model::Machine& machine);

} // namespace platform::host
