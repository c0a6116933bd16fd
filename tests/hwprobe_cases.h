// The hardware probe's cases, one table per behaviour, shared by the tests of its logic on the host
// and of HWPROBE.COM on the modelled PC.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "hwprobe/video.h"
#include "model/machine.h"

namespace hwprobe_cases {

namespace adapter = hwprobe::adapter;
namespace monitor = hwprobe::monitor;

// A modelled card, what the video detection finds on it and the codes that makes.
struct Card {
    const char* name;
    model::VideoCard card;
    uint16_t adapter_flags, monitor_flags, video_memory_kb;
    int16_t adapter_code, display_code, video_memory_code;
};

inline constexpr Card kCards[] = {
    {"Mda", model::VideoCard::kMda, adapter::kMda, monitor::kMono, 4, 1, 1, 99},
    {"Hercules", model::VideoCard::kHgc, adapter::kHgc, monitor::kMono, 64, 6, 1, 3},
    {"Cga", model::VideoCard::kCga, adapter::kCga, monitor::kColor, 16, 2, 2, 1},
    {"EgaColor", model::VideoCard::kEgaColor, adapter::kEga, monitor::kColor, 256, 3, 2, 5},
    {"EgaMono", model::VideoCard::kEgaMono, adapter::kEga, monitor::kMono, 256, 3, 1, 5},
    {"EgaEnhanced", model::VideoCard::kEgaEnhanced, adapter::kEga, monitor::kEnhancedColor, 256, 3,
     3, 5},
    {"VgaColor", model::VideoCard::kVgaColor, adapter::kVga, monitor::kAnalogColor, 256, 4, 5, 5},
    {"VgaMono", model::VideoCard::kVgaMono, adapter::kVga, monitor::kAnalogMono, 256, 4, 4, 5},
    {"Mcga", model::VideoCard::kMcga, adapter::kMcga, monitor::kAnalogColor, 64, 5, 5, 3},
    {"McgaMono", model::VideoCard::kMcgaMono, adapter::kMcga, monitor::kAnalogMono, 64, 5, 4, 3},
    {"McgaDigital", model::VideoCard::kMcgaDigital, adapter::kMcga, monitor::kColor, 64, 5, 2, 3},
    // The VGA's BIOS names the MDA as the active display: no question to it about an EGA.
    {"MdaBesideVga", model::VideoCard::kMdaBesideVga, adapter::kMda, monitor::kMono, 4, 1, 1, 99},
};

// A command tail on the default machine (VGA colour, mouse, 640 KB, COMSPEC on C:): the
// selector it gives, the exit status and whether the screen is printed.
struct Selector {
    const char* name;
    std::string_view tail;
    char selector;
    int16_t status;
    bool screen;
};

inline constexpr Selector kSelectors[] = {
    {"NoArgument", "", '?', 4, true},
    {"OnlyBlanks", "   ", '?', 4, true},
    {"QuestionMark", " ?", '?', 4, true},
    {"QuestionMarkAndMore", " ?anything", '?', 4, true},
    {"LowerA", " a", 'A', 4, false},
    {"UpperA", " A", 'A', 4, false},
    {"WordAdapter", " adapter", 'A', 4, false},
    {"LowerC", " c", 'C', 3, false},
    {"LowerD", " d", 'D', 5, false},
    {"LowerM", " m", 'M', 1, false},
    {"UpperS", " S", 'S', 3, false},
    {"LowerV", " v", 'V', 5, false},
    {"WordHelp", " help", 'H', 99, false},
    {"EmptyQuotes", " \"\"", '\0', 99, false},
    {"SecondArgumentNotRead", " x a", 'X', 99, false},
    {"LastLetter", " z", 'Z', 99, false},
    {"CharacterAfterLowerZ", " {", '{', 99, false},
    {"CharacterAbove7Fh", " \xe1", '\xe1', 99, false},
    {"QuotedWordWithBlank", " \"c d\"", 'C', 3, false},
    {"TabThenQuotedLetter", "\t\"v\"", 'V', 5, false},
    {"Digit", " 1", '1', 99, false},
};

// A machine that differs from the default in one thing, and the code that thing decides.
struct MachineCase {
    const char* name;
    void (*change)(model::MachineConfig&);
    std::string_view tail;
    int16_t status;

    model::MachineConfig config() const {
        model::MachineConfig config;
        change(config);
        return config;
    }
};

inline constexpr MachineCase kMachines[] = {
    {"NoMouse", [](model::MachineConfig& m) { m.mouse = false; }, " m", 2},
    {"NoMouseNullVector",
     [](model::MachineConfig& m) {
         m.mouse = false;
         m.mouse_vector_null = true;
     },
     " m", 2},
    {"MouseHandlerAtOffset0", [](model::MachineConfig& m) { m.mouse_entry_at_offset_0 = true; },
     " m", 1},
    // Old BIOSes that change BX on a function they lack: what they leave is no answer.
    {"EgaBiosLeavesAVgaCodeInBl",
     [](model::MachineConfig& m) {
         m.video = model::VideoCard::kEgaColor;
         m.bl_without_1a00h = 0x08;
     },
     " a", 3},
    {"CgaBiosLeavesBhNonZero",
     [](model::MachineConfig& m) {
         m.video = model::VideoCard::kCga;
         m.bh_without_12h = 0x01;
     },
     " a", 2},
    {"MdaBiosLeavesBhNonZero",
     [](model::MachineConfig& m) {
         m.video = model::VideoCard::kMda;
         m.bh_without_12h = 0x01;
     },
     " d", 1},
    {"Memory256Kb", [](model::MachineConfig& m) { m.memory_kb = 256; }, " s", 1},
    {"Memory512Kb", [](model::MachineConfig& m) { m.memory_kb = 512; }, " s", 2},
    {"Memory639Kb", [](model::MachineConfig& m) { m.memory_kb = 639; }, " s", 99},
    {"Memory704Kb", [](model::MachineConfig& m) { m.memory_kb = 704; }, " s", 4},
    {"ComspecLowerCase",
     [](model::MachineConfig& m) { m.environment = {"COMSPEC=c:\\dos\\command.com"}; }, " c", 3},
    {"ComspecOnZAfterPath",
     [](model::MachineConfig& m) {
         m.environment = {"PATH=A:\\", "COMSPEC=Z:\\COMMAND.COM"};
     },
     " c", 26},
    {"ComspecPast2Kb",
     [](model::MachineConfig& m) {
         m.environment = {"PATH=" + std::string(3000, 'p'), "COMSPEC=D:\\COMMAND.COM"};
     },
     " c", 4},
    {"ComspecWithoutDrive",
     [](model::MachineConfig& m) { m.environment = {"COMSPEC=\\COMMAND.COM"}; }, " c", 99},
    {"ComspecEmpty", [](model::MachineConfig& m) { m.environment = {"COMSPEC="}; }, " c", 99},
    {"ComspecAbsent", [](model::MachineConfig& m) { m.environment = {"PATH=C:\\"}; }, " c", 99},
    {"NoVariables", [](model::MachineConfig& m) { m.environment = {}; }, " c", 99},
    {"Dos2", [](model::MachineConfig& m) { m.dos_major = 2; }, " c", 3},
};

// Each case is known by its name, in test names and failure messages alike.
inline void PrintTo(const Card& c, std::ostream* os) {
    *os << c.name;
}
inline void PrintTo(const Selector& c, std::ostream* os) {
    *os << c.name;
}
inline void PrintTo(const MachineCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace hwprobe_cases
