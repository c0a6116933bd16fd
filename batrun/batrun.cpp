// The batch launcher's main routine.
#include "batrun/batrun.h"

#include "batrun/child.h"
#include "batrun/words.h"
#include "platform/services.h"

namespace batrun {

namespace {

constexpr char kUsage[] = "usage: batrun y:command.com batchfile.name\r\n"
                          "       where y: is the drive with command.com\r\n";
constexpr char kCannotRun[] = "Cannot run ";
constexpr char kLineEnd[] = "\r\n";

void write_error(const char* text, uint16_t count) {
    platform::write_handle(platform::kStandardError, text, count);
}

} // namespace

int16_t run(platform::ProgramSegmentPrefix psp) {
    // Everything taken from the tail before the first DOS call: PSP:80h is also the default disk
    // transfer area.
    const TailWords words = split_words(psp);
    if (words.count != 2) {
        platform::write_handle(platform::kStandardOutput, kUsage, sizeof kUsage - 1);
        return 0;
    }
    ChildPath path;
    const uint8_t path_length = make_child_path(psp, words.first, path);
    make_child_tail(psp, words.second);
    parse_file_name(parse_file_name(platform::ProgramSegmentPrefix::kTailText, kFcb1), kFcb2);
    const ExecParameterBlock block = make_parameter_block(psp);

    const uint16_t error = load_and_execute(path, block);
    if (error != 0) {
        write_error(kCannotRun, sizeof kCannotRun - 1);
        write_error(path.text, path_length);
        write_error(kLineEnd, sizeof kLineEnd - 1);
    }
    return int16_t(error);
}

} // namespace batrun
