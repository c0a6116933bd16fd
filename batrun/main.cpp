// BATRUN.EXE: the batch launcher as a DOS program.
#include "batrun/batrun.h"
#include "platform/program.h"
#include "platform/services.h"

// The end of the block batrun keeps while its child runs: its image up to the start-only part,
// then its stack (the link's figure, a multiple of 16).
extern "C" char held_end[];

namespace {

// On the stack below held_end: the start-only part is given back, and the stack above it with it.
[[noreturn]] void shrink_and_launch() {
    // A refused shrink leaves batrun the block it has, which serves as well.
    platform::resize_block(platform::own_process_header().segment,
                           uint16_t(uintptr_t(held_end) / 16));
    platform::exit_program(batrun::launch());
}

} // namespace

// Not one batrun::run() as the other tools have: the stack move and held_end exist only in the DOS
// link (platform/dos/backend.h, the linker script), not in the model batrun.cpp is tested on, so
// the step between prepare() and launch() stays here, and prepare() runs from the start-only part.
int16_t program_main() {
    const int16_t status = batrun::prepare(platform::own_process_header());
    if (status != batrun::kLaunch) return status;
    platform::run_on_stack(held_end, shrink_and_launch);
}
