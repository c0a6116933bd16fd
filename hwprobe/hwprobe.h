// The main routine of the hardware probe.
#pragma once

#include "platform/command_line.h"

namespace hwprobe {

// The selector of a command line: '?' without arguments or for a tail that asks for help with
// "/?", else the first character of the first argument with a-z upper-cased; the rest of the line
// is not read. Exported for the host tests' table of tails, which through run() would probe the
// machine for each tail as well.
char selector_of(platform::CommandLine& command_line);

// Reads the selector from the command line, probes the machine and returns the code the selector
// asks for.
int16_t run();

} // namespace hwprobe
