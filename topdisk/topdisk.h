// The last-drive selector: its banner, then every drive below the number of drive letters.
#pragma once

#include "platform/services.h"

namespace topdisk {

// The number of drive letters, from a select call (0Eh) on the drive that is current (19h).
uint8_t drive_count();

// Selects drive numbers 0 to count - 1 in turn: DOS ignores the ones that are not valid, so the
// highest valid one stays current.
void select_each_drive(uint8_t count);

// One floppy drive can have two letters (A: and B:) and answers to one of them at a time: a
// letter it does not answer to now is a phantom, whose next use stops at a prompt to insert a
// disk. When DOS (3.2 and later) maps the current drive's device to another letter, that
// letter is selected. A DOS that maps no other letter, or does not know the function, leaves
// the current drive as it is. A drive mapped to itself is selected again, which changes nothing
// and costs no check of its number.
void leave_no_phantom_current();

// Exit statuses: 0 whichever drive ends current; 99 for an argument other than /? and /Q, when
// no drive is selected.
constexpr int16_t kDone = 0;
constexpr int16_t kUnknownArgument = 99;

// The tool's main routine: the banner (not with /Q), then the drives; returns the exit status.
int16_t run();

} // namespace topdisk
