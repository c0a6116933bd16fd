// The main routine of the directory marker: DRV and CWD into the parent's environment.
#pragma once

#include <stdint.h>

namespace dirmark {

// Exit statuses, for a batch file's IF ERRORLEVEL.
constexpr int16_t kStored = 0;
constexpr int16_t kNoRoom = 1; // DRV, CWD or both found no room
constexpr int16_t kNoParentEnvironment = 2;
constexpr int16_t kNoDirectory = 3;      // DOS refused the directory, or it has no end in time
constexpr int16_t kUnknownArgument = 99; // anything but /? and /Q: nothing is done

// Writes the banner to standard error (not with /Q), then stores DRV and CWD; returns the exit
// status.
int16_t run();

} // namespace dirmark
