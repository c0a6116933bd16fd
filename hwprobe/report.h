// The help screen and the report of the six probe codes.
#pragma once

#include "hwprobe/probe_codes.h"

namespace hwprobe {

// Writes the help screen and the report of `codes` to standard output.
void print_help_and_report(const ProbeCodes& codes);

} // namespace hwprobe
