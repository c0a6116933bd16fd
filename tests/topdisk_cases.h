// The drive maps topdisk meets after its loop, as the DOSes we measured answer function 44h,
// AL = 0Eh, and the texts topdisk writes, shared by its host and program tests.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "model/config.h"
#include "tests/texts.h"

namespace topdisk_test {

// The banner and the help as function 09h writes them, and the refusal of an argument with the
// tail as typed after it, from topdisk's source.
const std::string kBanner =
    texts::without_dollar(texts::source_text("topdisk/topdisk.cpp", "kBannerPieces"));
const std::string kHelp = texts::without_dollar(texts::source_text("topdisk/topdisk.cpp", "kHelp"));

inline std::string refusal(const std::string& tail) {
    return texts::source_text("topdisk/topdisk.cpp", "kRefusal") + tail + "\r\n";
}

struct DriveMapCase {
    const char* name;
    uint8_t dos_major, dos_minor;
    std::vector<uint8_t> valid;
    std::map<uint8_t, uint8_t> drive_map; // drive (0 = A:) -> AL; a drive not listed is invalid
    uint8_t ended_on;                     // where the loop leaves the current drive
    uint8_t last;                         // the drive current when the program has ended
};

// Failure messages name the case instead of printing its bytes.
inline void PrintTo(const DriveMapCase& c, std::ostream* os) {
    *os << c.name;
}

// Every machine has 26 drive letters and starts on A:.
constexpr uint8_t kLetters = 26;

inline const std::vector<DriveMapCase>& drive_map_cases() {
    static const std::vector<DriveMapCase> cases = {
        // FreeDOS on one floppy: B: is A:'s phantom, both answer A:.
        {"OneFloppy", 7, 10, {0, 1}, {{0, 1}, {1, 1}}, 1, 0},
        {"OneFloppyAndHardDisk", 7, 10, {0, 1, 2}, {{0, 1}, {1, 1}, {2, 0}}, 2, 2},
        {"TwoFloppies", 7, 10, {0, 1}, {{0, 0}, {1, 0}}, 1, 1},
        // DOS 3.2 is the first to know the function; 3.10 refuses it as invalid.
        {"OneFloppyOnDos3_20", 3, 20, {0, 1}, {{0, 1}, {1, 1}}, 1, 0},
        {"OneFloppyOnDos3_10", 3, 10, {0, 1}, {{0, 1}, {1, 1}}, 1, 1},
        // DOSBox maps C: alone and calls A:, B: and Z: invalid; DOSBox-X maps A: and B: too.
        {"DosBox", 5, 0, {0, 1, 2, 25}, {{2, 0}}, 25, 25},
        {"DosBoxXOnZ", 5, 0, {0, 1, 2, 25}, {{0, 1}, {1, 1}, {2, 0}}, 25, 25},
        {"DosBoxXOnlyFloppies", 5, 0, {0, 1}, {{0, 1}, {1, 1}}, 1, 0},
        // A drive that answers its own letter is selected again, which changes nothing.
        {"MappedToItself", 7, 10, {0, 1}, {{0, 2}, {1, 2}}, 1, 1},
    };
    return cases;
}

inline model::MachineConfig machine_with(const DriveMapCase& c) {
    model::MachineConfig config;
    config.dos_major = c.dos_major;
    config.dos_minor = c.dos_minor;
    config.current_drive = 0;
    config.drive_letters = kLetters;
    config.valid_drives = c.valid;
    config.drive_map = c.drive_map;
    return config;
}

// The select calls: the current drive for the count, each drive number, then the letter the
// map names, when DOS answers one.
inline std::vector<uint8_t> selects_for(const DriveMapCase& c) {
    std::vector<uint8_t> selects = {0};
    for (unsigned drive = 0; drive < kLetters; ++drive)
        selects.push_back(uint8_t(drive));
    const bool knows = c.dos_major > 3 || (c.dos_major == 3 && c.dos_minor >= 20);
    const auto mapped = c.drive_map.find(c.ended_on);
    if (knows && mapped != c.drive_map.end() && mapped->second != 0)
        selects.push_back(uint8_t(mapped->second - 1));
    return selects;
}

} // namespace topdisk_test
