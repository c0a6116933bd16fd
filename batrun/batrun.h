// The batch launcher's main routine.
#pragma once

#include "platform/types.h"

namespace batrun {

// Runs word 1 of the command tail of `psp` as a child with the tail "/c " and word 2, or writes
// the usage text when there are not exactly two words. Returns 0, or the DOS error code when the
// child could not be started, after a line on standard error that names the path.
int16_t run(platform::ProgramSegmentPrefix psp);

} // namespace batrun
