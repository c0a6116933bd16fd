// HWPROBE.COM: the hardware probe as a DOS program.
#include "hwprobe/hwprobe.h"
#include "platform/program.h"
#include "platform/services.h"

int16_t program_main() {
    platform::CommandLine command_line;
    return hwprobe::run(command_line);
}
