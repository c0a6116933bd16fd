// The batch launcher's main routine: what runs before the child starts, and what is kept.
#include "batrun/batrun.h"

#include "batrun/child.h"
#include "batrun/words.h"
#include "dos_layout/dos_layout.h"
#include "platform/help.h"
#include "platform/services.h"
#include "platform/start_only.h"
#include "platform/text.h"

namespace batrun {

namespace {

using dos_layout::ProgramSegmentPrefix;

// One reason of a failed load: DOS's error code and what it means to the user.
template <uint16_t Size> struct Reason {
    uint16_t code;
    const char (&text)[Size]; // its NUL included
};
template <uint16_t Size> Reason(uint16_t, const char (&)[Size]) -> Reason<Size>;

// The reasons laid out as reason_for() reads them: a code byte, then its reason and NUL, each;
// a NUL after the last.
template <uint16_t Size> struct ReasonTable { char bytes[Size]; };

template <uint16_t... Sizes>
constexpr ReasonTable<(Sizes + ... + 0) + sizeof...(Sizes) + 1>
reason_table(const Reason<Sizes>&... reasons) {
    ReasonTable<(Sizes + ... + 0) + sizeof...(Sizes) + 1> table{};
    char* at = table.bytes;
    auto put = [&at](uint16_t code, const char* text, uint16_t size) {
        *at++ = char(code);
        for (uint16_t i = 0; i < size; ++i)
            *at++ = text[i];
    };
    (put(reasons.code, reasons.text, Sizes), ...);
    return table;
}

constexpr auto kReasons = reason_table(Reason{dos_layout::kErrorFileNotFound, "file not found"},
                                       Reason{dos_layout::kErrorPathNotFound, "path not found"},
                                       Reason{dos_layout::kErrorAccessDenied, "access denied"},
                                       Reason{dos_layout::kErrorNoMemory, "not enough memory"},
                                       Reason{dos_layout::kErrorBadEnvironment, "bad environment"},
                                       Reason{dos_layout::kErrorBadFormat, "bad format"});

void write_error(const char* text, uint16_t length) {
    platform::write_handle(platform::kStandardError, text, length);
}

void write_error(const char* text) {
    write_error(text, platform::text_length(text));
}

// The reason for DOS error `code`, or "error N" in `buffer`. Its digits are its own: the
// formatter's (platform/text_stream.cpp), signed and aligned, makes BATRUN larger.
const char* reason_for(uint16_t code, char (&buffer)[12]) {
    for (const char* reason = kReasons.bytes; *reason != '\0'; reason += 2) {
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

// "PROGRAM: cannot run (REASON)" on standard error; once in the program for its callers.
[[gnu::noinline]] void report_failure(const char* program, uint8_t length, const char* reason) {
    write_error(program, length);
    write_error(": cannot run (");
    write_error(reason);
    write_error(")\r\n");
}

// What DOS reads while it starts the child, kept: DOS may build the child's environment in the
// memory that batrun gives back before EXEC, while it still reads these.
ChildPath child_path;
uint8_t child_path_length;
dos_layout::ExecParameterBlock parameter_block;

// The texts of prepare(), given back with its code.
PLATFORM_START_ONLY("rodata") constexpr char kPathTooLong[] = "path too long";
PLATFORM_START_ONLY("rodata") constexpr char kBatchFile[] = "batch file";
// ".bat" as the last four bytes of a word read as one little-endian dword.
constexpr uint32_t kBatchExtension = '.' | 'b' << 8 | 'a' << 16 | uint32_t('t') << 24;
// Setting bit 5 of each byte makes a letter lower case and leaves the dot as it is.
constexpr uint32_t kLowerCase = 0x20202020;

// Whether `word` ends with ".BAT" in any case, which names a batch file whatever its path.
PLATFORM_START_ONLY("text") bool names_batch_file(TailWord word) {
    if (word.length < sizeof kBatchExtension) return false;
    uint32_t last;
    __builtin_memcpy(&last, word.text + word.length - sizeof last, sizeof last);
    return (last | kLowerCase) == kBatchExtension;
}

} // namespace

int16_t prepare(ProgramSegmentPrefix psp) {
    // Everything is taken from the tail before the first DOS call: PSP:80h is also the default
    // disk transfer area.
    const TailWords words = split_words(platform::own_data(ProgramSegmentPrefix::kTailText),
                                        platform::own_tail_length());
    if (platform::asks_for_help()) {
        platform::write_handle(platform::kStandardOutput, kHelp, sizeof kHelp - 1);
        return 0;
    }
    if (words.count != 2) {
        platform::write_handle(platform::kStandardOutput, kUsage, sizeof kUsage - 1);
        return kNotTwoWords;
    }
    const TailWord program = words.first_two[0];
    if (program.length > kPathChars) {
        report_failure(program.text, program.length, kPathTooLong);
        // DOS's own code for a path it cannot take; a cut path could name another program.
        return dos_layout::kErrorPathNotFound;
    }
    if (names_batch_file(program)) {
        report_failure(program.text, program.length, kBatchFile);
        return dos_layout::kErrorBadFormat;
    }
    child_path_length = make_child_path(program, child_path);
    make_child_tail(words.first_two[1], platform::own_data(kChildTail));
    parameter_block = make_parameter_block(
        platform::own_header(ProgramSegmentPrefix::kEnvironmentSegment), psp.segment);
    parse_file_names();
    return kLaunch;
}

int16_t launch() {
    const uint16_t error = platform::load_and_execute(child_path.text, &parameter_block);
    if (error != 0) {
        char buffer[12];
        report_failure(child_path.text, child_path_length, reason_for(error, buffer));
    }
    return int16_t(error);
}

} // namespace batrun
