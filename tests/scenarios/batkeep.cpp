// BATKEEP.EXE: batrun without its shrink before EXEC, so that it keeps the whole block DOS gave
// it while its child runs: the program that batrun's scenario must refuse (control_test.sh).
#include "batrun/batrun.h"
#include "platform/program.h"
#include "platform/services.h"

int16_t program_main() {
    const int16_t status = batrun::prepare(platform::own_process_header());
    if (status != batrun::kLaunch) return status;
    return batrun::launch();
}
