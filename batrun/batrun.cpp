// The batch launcher's main routine.
#include "batrun/batrun.h"

#include "batrun/child.h"
#include "batrun/words.h"
#include "platform/services.h"

namespace batrun {

namespace {

using Psp = platform::ProgramSegmentPrefix;

constexpr char kUsage[] = "usage: batrun y:command.com batchfile.name\r\n"
                          "       where y: is the drive with command.com\r\n";
constexpr char kCannotRun[] = ": cannot run\r\n";

} // namespace

int16_t run(Psp psp) {
    // Everything is taken from the tail before the first DOS call: PSP:80h is also the default
    // disk transfer area.
    char* const tail = platform::own_data(Psp::kTailLength);
    // DOS gives at most 127; a larger length byte still reads only the tail's own 127 bytes.
    const uint8_t length = uint8_t(tail[0] & Psp::kTailCapacity);
    const TailWords words = split_words(tail + 1, length);
    if (words.count != 2) {
        platform::write_handle(platform::kStandardOutput, kUsage, sizeof kUsage - 1);
        return 0;
    }
    ChildPath path;
    const uint8_t path_length = make_child_path(words.first_two[0], path);
    make_child_tail(words.first_two[1], platform::own_data(kChildTail));
    const uint16_t environment =
        *reinterpret_cast<const uint16_t*>(platform::own_data(Psp::kEnvironmentSegment));
    const ExecParameterBlock block = make_parameter_block(environment, psp.segment);

    const uint16_t error = parse_and_execute(path, block);
    if (error != 0) {
        platform::write_handle(platform::kStandardError, path.text, path_length);
        platform::write_handle(platform::kStandardError, kCannotRun, sizeof kCannotRun - 1);
    }
    return int16_t(error);
}

} // namespace batrun
