// HWPROBE.COM: the hardware probe as a DOS program.
#include "hwprobe/hwprobe.h"
#include "platform/program.h"

int16_t program_main() {
    return hwprobe::run();
}
