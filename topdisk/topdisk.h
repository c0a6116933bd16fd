// The last-drive selector: its banner, then every drive below the number of drive letters.
#pragma once

#include "platform/services.h"

namespace topdisk {

// Exit statuses: 0 whichever drive ends current; 99 for an argument other than /? and /Q, when
// no drive is selected.
constexpr int16_t kDone = 0;
constexpr int16_t kUnknownArgument = 99;

// The tool's main routine: the banner (not with /Q), then each drive number in turn, so that the
// highest valid one stays current, then the letter its device goes by; returns the exit status.
int16_t run();

} // namespace topdisk
