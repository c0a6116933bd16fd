// The batch launcher's main routine.
#include "batrun/batrun.h"

#include "batrun/child.h"
#include "batrun/words.h"
#include "platform/dos_errors.h"
#include "platform/help.h"
#include "platform/services.h"

namespace batrun {

namespace {

using Psp = platform::ProgramSegmentPrefix;

// What each DOS error code of a failed load means to the user: a code byte, then its reason.
constexpr char kReasons[] = "\x02"
                            "file not found\0"
                            "\x03"
                            "path not found\0"
                            "\x05"
                            "access denied\0"
                            "\x08"
                            "not enough memory\0"
                            "\x0a"
                            "bad environment\0"
                            "\x0b"
                            "bad format\0";

void write_error(const char* text, uint16_t length) {
    platform::write_handle(platform::kStandardError, text, length);
}

void write_error(const char* text) {
    uint16_t length = 0;
    while (text[length] != '\0')
        ++length;
    write_error(text, length);
}

// The reason for DOS error `code`, or "error N" in `buffer`.
const char* reason_for(uint16_t code, char (&buffer)[12]) {
    for (const char* reason = kReasons; *reason != '\0'; reason += 2) {
        if (uint8_t(*reason) == code) return reason + 1;
        while (reason[1] != '\0')
            ++reason;
    }
    char* first = &buffer[11];
    *first = '\0';
    do {
        *--first = char('0' + code % 10);
        code /= 10;
    } while (code != 0);
    first -= 6;
    for (uint8_t i = 0; i < 6; ++i)
        first[i] = "error "[i];
    return first;
}

// "PROGRAM: cannot run (REASON)" on standard error; once in the program for its two callers.
[[gnu::noinline]] void report_failure(TailWord program, const char* reason) {
    write_error(program.text, program.length);
    write_error(": cannot run (");
    write_error(reason);
    write_error(")\r\n");
}

} // namespace

int16_t run(Psp psp) {
    // Everything is taken from the tail before the first DOS call: PSP:80h is also the default
    // disk transfer area.
    const TailWords words =
        split_words(platform::own_data(Psp::kTailText), platform::own_tail_length());
    if (words.count != 2 || platform::asks_for_help()) {
        platform::write_handle(platform::kStandardOutput, kUsage, sizeof kUsage - 1);
        return 0;
    }
    const TailWord program = words.first_two[0];
    if (program.length > kPathChars) {
        report_failure(program, "path too long");
        // DOS's own code for a path it cannot take; a cut path could name another program.
        return platform::kErrorPathNotFound;
    }
    ChildPath path;
    make_child_path(program, path);
    make_child_tail(words.first_two[1], platform::own_data(kChildTail));
    const uint16_t environment = platform::own_header_word(Psp::kEnvironmentSegment);
    const platform::ExecParameterBlock block = make_parameter_block(environment, psp.segment);

    const uint16_t error = parse_and_execute(path, block);
    if (error != 0) {
        char buffer[12];
        report_failure({path.text, program.length}, reason_for(error, buffer));
    }
    return int16_t(error);
}

} // namespace batrun
