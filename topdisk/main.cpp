// TOPDISK.COM: the last-drive selector as a DOS program.
#include "platform/program.h"
#include "topdisk/topdisk.h"

int16_t program_main() {
    return topdisk::run();
}
