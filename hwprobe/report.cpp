// The help screen and the report of the six probe codes.
#include "hwprobe/report.h"

#include "platform/authorship.h"
#include "platform/packed_text.h"
#include "platform/services.h"
#include "platform/text_stream.h"

namespace hwprobe {

namespace {

// The screen as one format; its table is fixed and prints the same on every machine.
constexpr const char* kScreen[] = {
    "\nHWPROBE Detection Program ",
    platform::kAuthorshipNotice,
    "\n",
    "\nUsage:  HWPROBE [?] [a] [d] [v] [s] [m] [c]\n",
    "Depending on parameter passed, HWPROBE sets DOS ERRORLEVEL as follows:\n\n",
    "  Parameter: [A]     [D]         [V]   [S]     [M]     [C]\n",
    "Errorlevel   Adapter Display     Video System  Mouse   Comspec\n",
    "    1        MDPA    MONO         16K  256K    present A:\n",
    "    2        CGA     COLOR        32K  512K    absent  B:\n",
    "    3        EGA     ENHCOLOR     64K  640K+           C:\n",
    "    4        VGA     ANALOGMONO  128K                  D:\n",
    "    5        MCGA    ANALOGCOLOR 256K                  E:\n",
    "    6        HGC     ANALOGBOTH  512K                  F:\n",
    "Errorlevel 99 means the value could not be determined\n\n",
    "A -       Adapter : %2d\n",
    "C -       Comspec : %2d  (%s)\n",
    "D -       Monitor : %2d\n",
    "M -         Mouse : %2d\n",
    "S - System Memory : %2d  (%4dK)\n",
    "V -  Video Memory : %2d\n\n",
};
// The packed size is a template argument, so it has to be a compile-time constant: the screen is
// measured first, then packed into a result of that size. Both calls must name the same table.
constexpr auto kPackedScreen = platform::packed<platform::packed_size(kScreen)>(kScreen);

} // namespace

void print_help_and_report(const ProbeCodes& codes) {
    platform::print(platform::kStandardOutput, kPackedScreen.bytes, codes.adapter_code,
                    codes.comspec_code, codes.comspec, codes.display_code, codes.mouse_code,
                    codes.system_memory_code, codes.system_memory_kb, codes.video_memory_code);
}

} // namespace hwprobe
