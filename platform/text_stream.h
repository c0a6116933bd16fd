// Standard output and error as DOS text streams, and the formatter shared by every tool.
#pragma once

#include "dos_layout/dos_layout.h"

namespace platform {

// Writes `format` to DOS handle `handle` (kStandardOutput or kStandardError) through DOS
// function 40h, as a text stream: every line feed leaves as a carriage return and a line feed.
// Each character is its own write: the texts are short, and a buffer would cost more code than
// the calls cost time. A failed write is dropped: the tools do not report failures of their own
// output.
//
// Three conversions: %d (an int, signed decimal) with an optional width digit before the d
// ("%2d", "%4d": right-aligned in that many characters, widened when the number needs more), and
// %s (a FarAddress of a NUL-ended text; the null address prints as "(null)"). A byte of
// kBlankRun + n in the format stands for n blanks (see packed_text.h). Formats are the programs'
// own fixed texts, written with those conversions only.
void print(uint16_t handle, const char* format, ...);

// Writes the NUL-ended `text`, which holds no conversions and no packed blanks, to `handle` as
// a text stream, the same way. A tool that prints only fixed texts needs no formatter.
void write_text(uint16_t handle, const char* text);

} // namespace platform
