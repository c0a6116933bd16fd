// The main routine of the hardware probe.
#pragma once

#include "platform/arguments.h"

namespace hwprobe {

// The selector of a command line: '?' without arguments, else the first character of the first
// argument with a-z upper-cased.
char selector_of(const platform::Arguments& arguments);

// Probes the machine and returns the code the selector asks for.
int16_t run(const platform::Arguments& arguments);

} // namespace hwprobe
