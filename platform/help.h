// Whether a command tail asks for help, the DOS way: /? as its first word.
#pragma once

#include "platform/types.h"

namespace platform {

// True when, after leading blanks and tabs, the program's command tail begins with "/?" followed
// by a blank, a tab, a carriage return or the end of the tail (its length byte, at most 127).
// The tail is read in place, in the program's own process header: a tool asks before any other
// DOS call.
bool asks_for_help();

} // namespace platform
