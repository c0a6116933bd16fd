// The batch launcher's main routine, in two parts: what runs before the child starts, and what
// batrun keeps while the child runs.
#pragma once

#include "dos_layout/dos_layout.h"
#include "platform/start_only.h"

namespace batrun {

// What batrun writes to standard output when it is not given exactly two words.
PLATFORM_START_ONLY("rodata")
constexpr char kUsage[] = "usage: batrun y:command.com batchfile.name\r\n"
                          "       where y: is the drive with command.com\r\n";

// What BATRUN /? writes to standard output instead of starting a child.
PLATFORM_START_ONLY("rodata")
constexpr char kHelp[] =
    "BATRUN " BATTOOLS_VERSION " runs a batch file in a second COMMAND.COM and goes on.\r\n"
    "Usage: BATRUN %COMSPEC% file.bat (or a full path)\r\n"
    "Exit status: 0 ran, 99 usage, else DOS's error:\r\n"
    " 2 no file, 3 no path, 8 no memory, 11 bad format\r\n";

// What batrun ends with after the usage text: no other path ends so, for DOS's error codes of a
// failed load stop well below it.
constexpr int16_t kNotTwoWords = 99;

// What prepare() answers when the child is to be started.
constexpr int16_t kLaunch = -1;

// Reads word 1 and word 2 of the command tail of `psp` and lays out what DOS function 4Bh reads
// for the child: the path, the tail "/c " and word 2 in the process header, the two file control
// blocks and the parameter block; returns kLaunch. Or ends the run with its exit status: 0 after
// the help ("/?"), kNotTwoWords after the usage text; after a line on standard error that
// names the program and says why, 3 for a program word longer than DOS takes ("path too long")
// and 11 for a batch file named as the program ("batch file"), which DOS would load as a .COM
// and run its text. Runs only before the child starts: its code and texts are not kept.
[[gnu::noinline]] PLATFORM_START_ONLY("text") int16_t prepare(dos_layout::ProgramSegmentPrefix psp);

// Starts the child that prepare() laid out; returns 0 when it ran, or the DOS error code after
// "X: cannot run (file not found)" (or another reason) on standard error.
int16_t launch();

} // namespace batrun
