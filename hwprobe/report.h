// The help screen and the report of the six probe codes.
#pragma once

#include "hwprobe/probe_codes.h"
#include "platform/authorship.h"

namespace hwprobe {

// The notice at the end of the banner line.
using platform::kAuthorshipNotice;

// Writes the help screen and the report of `codes` to standard output.
void print_help_and_report(const ProbeCodes& codes);

} // namespace hwprobe
