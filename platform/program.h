// What every program provides to the start code, and how it ends.
#pragma once

#include "platform/arguments.h"

// The tool's main routine; the low 8 bits of its result become the exit status.
int16_t program_main(const platform::Arguments& arguments);

namespace platform {

// DOS function 4Ch (terminate with return code).
[[noreturn]] void terminate(uint8_t exit_status);

} // namespace platform
