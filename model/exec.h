// DOS function 4Bh (load and execute): what the program asked for, the test's child, the return.
#pragma once

#include "model/dos.h"

namespace model {

// Reads the program path and the parameter block at the registers, hands them to DOS's EXEC
// (Dos::load_and_execute, which runs the test's child or fails with its chosen error code) and
// returns as the worst DOS may: every register but CS:IP changed, FS, GS, the upper halves and DF
// included. False for the subfunctions other than 00h, which the model does not provide.
bool load_and_execute_service(Dos& dos, Registers& regs);

} // namespace model
