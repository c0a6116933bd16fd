// The main routine of the hardware probe: six codes in a fixed order, then the selector.
#include "hwprobe/hwprobe.h"

#include "hwprobe/mouse.h"
#include "hwprobe/own_environment.h"
#include "hwprobe/probe_codes.h"
#include "hwprobe/report.h"
#include "hwprobe/video.h"
#include "platform/help.h"
#include "platform/services.h"

namespace hwprobe {

char selector_of(platform::CommandLine& command_line) {
    // DOS's way of asking for help works as the help selector does.
    if (platform::asks_for_help()) return '?';
    char word[platform::CommandLine::kWordCapacity];
    if (!command_line.next_word(word)) return '?';
    const char c = word[0];
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

int16_t run() {
    // The selector first: the tail is read in place, and shares its bytes with the disk transfer
    // area, which an interrupt handler may write. It changes nothing else of the run.
    platform::CommandLine command_line;
    const char selector = selector_of(command_line);
    const hwprobe::VideoConfig video = hwprobe::query_video_config();

    ProbeCodes codes;
    codes.adapter_code = adapter_code_for(video.adapter_flags);
    codes.comspec = hwprobe::find_environment_variable("COMSPEC");
    codes.comspec_code = codes.comspec.is_null()
                             ? kUndetermined
                             : comspec_code_for(platform::read_byte(codes.comspec));
    codes.display_code = display_code_for(video.monitor_flags);
    codes.mouse_code = mouse_code_for(mouse_reset_status());
    codes.system_memory_kb = int16_t(platform::memory_size_kb());
    codes.system_memory_code = system_memory_code_for(codes.system_memory_kb);
    codes.video_memory_code = video_memory_code_for(video.video_memory_kb);

    switch (selector) {
    case '?':
        print_help_and_report(codes);
        return codes.adapter_code;
    case 'A':
        return codes.adapter_code;
    case 'C':
        return codes.comspec_code;
    case 'D':
        return codes.display_code;
    case 'M':
        return codes.mouse_code;
    case 'S':
        return codes.system_memory_code;
    case 'V':
        return codes.video_memory_code;
    default:
        return kUndetermined;
    }
}

} // namespace hwprobe
