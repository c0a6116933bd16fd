// The C++ side of start-up: the argument list, the tool's main routine and the exit.
#include "platform/arguments.h"
#include "platform/program.h"
#include "platform/services.h"

namespace {
platform::Arguments arguments;
}

extern "C" [[noreturn]] void program_start() {
    const platform::ProgramSegmentPrefix psp = platform::own_process_header();
    platform::parse_command_tail(psp, arguments);
    platform::terminate(uint8_t(program_main(arguments)));
}
