// What every program provides to the start code.
#pragma once

#include <stdint.h>

// The tool's main routine, called by the start code; the low 8 bits of its result become the
// exit status (DOS function 4Ch).
extern "C" int16_t program_main();
