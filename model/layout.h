// Where the default machine keeps things below the program.
#pragma once

#include <cstdint>

#include "dos_layout/dos_layout.h"

namespace model {

constexpr uint16_t kBiosSegment = 0xF000;
// Vector n starts at kBiosSegment:kServiceEntries + 2n, an INT n of its own that the CPU core
// takes as the call of the model's service n.
constexpr uint16_t kServiceEntries = 0xFC00;
// Where a mouse driver whose handler lies at offset 0000h of its segment has it: the paragraph
// above the service entries, F000:FE00.
constexpr uint16_t kMouseDriverSegment = 0xFFE0;
// The timer's handler when the timer interrupts every instruction: one IRET, at F000:FE10.
constexpr uint16_t kTimerHandler = 0xFE10;
// The stack a DOS that keeps nothing returns from EXEC on: its own 256 bytes below 0080:1000,
// under the arena. Its SP lies past the end of a small program's block, and that program's own
// SP below DOS's 256 bytes, so that one's SS with the other's SP is a stack of nobody's.
constexpr uint16_t kExecReturnStackSegment = 0x0080;
constexpr uint16_t kExecReturnStackPointer = 0x1000;
constexpr uint16_t kExecReturnStackBytes = 0x0100;
constexpr uint16_t kDosDataSegment = 0x0070;
constexpr uint16_t kListOfListsOffset = 0x0026; // first MCB segment is the word just below it
constexpr uint16_t kDefaultFirstMcb = 0x0200;
constexpr uint16_t kInterpreterParagraphs = 0x00A0;

} // namespace model
