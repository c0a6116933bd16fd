// BATRUN.EXE: the batch launcher as a DOS program.
#include "batrun/batrun.h"
#include "platform/program.h"
#include "platform/services.h"

int16_t program_main() {
    return batrun::run(platform::own_process_header());
}
