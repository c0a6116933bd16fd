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
    kHang,  // the instruction limit ran out
};

struct RunResult {
    Ending ending;
    uint8_t exit_status; // for kExit; 0 for kInt20
    std::string message; // what went wrong, for kFault and kHang
};

// Starts the CPU with `start` (every register, CS:IP included) and runs until the program
// terminates, faults or exceeds the machine's instruction limit.
RunResult execute(Machine& machine, const Registers& start);

} // namespace model
