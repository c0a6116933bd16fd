// Runs the program's code on an emulated x86 in real mode, over the machine's memory.
#pragma once

#include <cstdint>
#include <string>

#include "model/machine.h"

namespace model {

enum class Ending {
    kExit,  // int 21h function 4Ch
    kInt20, // int 20h
    kFault, // the program did something a real PC would not survive
    kHang,  // HLT with interrupts off, or the instruction limit ran out
};

struct RunResult {
    Ending ending;
    uint8_t exit_status; // for kExit; 0 for kInt20
    std::string message; // what went wrong, for kFault and kHang
};

// Starts the CPU with `start` (every register, CS:IP included) and runs until the program
// terminates, faults or hangs. INT jumps through the vector table; the model's services answer
// at the entries the vectors point to at first.
RunResult execute(Machine& machine, const Registers& start);

} // namespace model
