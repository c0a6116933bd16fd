// The batch launcher's main routine.
#pragma once

#include "platform/types.h"

namespace batrun {

// What batrun writes to standard output when it is not given exactly two words.
inline constexpr char kUsage[] = "usage: batrun y:command.com batchfile.name\r\n"
                                 "       where y: is the drive with command.com\r\n";

// Runs word 1 of the command tail of `psp` as a child with the tail "/c " and word 2, or writes
// the usage text when there are not exactly two words or the tail asks for help ("/?"). Returns
// 0, or the DOS error code when the child could not be started, after a line on standard error
// that names the program and says why ("X: cannot run (file not found)"); a program word longer
// than DOS takes is refused that way too, as "path too long" with DOS's code 3.
int16_t run(platform::ProgramSegmentPrefix psp);

} // namespace batrun
