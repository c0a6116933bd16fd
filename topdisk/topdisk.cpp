// The last-drive selector: its banner, then every drive below the number of drive letters.
#include "topdisk/topdisk.h"

#include "platform/authorship.h"
#include "platform/help.h"
#include "platform/joined_text.h"
#include "platform/services.h"
#include "platform/version.h"

namespace topdisk {

namespace {

// Line feed before carriage return in both line breaks: those are the banner's bytes.
constexpr const char* kBannerPieces[] = {"\n\rTopdisk  Version 1.0a ", platform::kAuthorshipNotice,
                                         "\n\r$"};

// Function 09h prints each byte as it is: the banner is joined, not packed (a packed run of
// blanks would show as one odd character), and needs no NUL, as its "$" ends it.
constexpr auto kBanner = platform::joined<platform::joined_length(kBannerPieces)>(kBannerPieces);

constexpr bool dollar_only_at_end() {
    constexpr uint16_t last = sizeof kBanner.bytes - 1;
    for (uint16_t i = 0; i < last; ++i)
        if (kBanner.bytes[i] == '$') return false;
    return kBanner.bytes[last] == '$';
}
static_assert(dollar_only_at_end(), "function 09h would end the banner early");

// What TOPDISK /? shows instead of doing its work; written the same way as the banner.
constexpr char kHelp[] = "TOPDISK " BATTOOLS_VERSION " makes the last valid drive current.\r\n"
                         "Usage: TOPDISK [/Q]   (/Q: no banner)\r\n"
                         "Exit status: 0, 99 usage\r\n$";

constexpr char kRefusal[] = "TOPDISK: unknown argument";

// The number of drive letters, from a select call (0Eh) on the drive that is current (19h).
uint8_t drive_count() {
    return platform::select_disk(platform::current_drive());
}

// The loop's count and drive number live in static memory: each select may change every
// register, and the stack would hold them at an address that takes more bytes to name.
uint8_t letters;
uint8_t drive;

// Selects drive numbers 0 to count - 1 in turn: DOS ignores the ones that are not valid, so the
// highest valid one stays current.
void select_each_drive(uint8_t count) {
    // Counted in bytes, as DOS hands them over: from 0 up, so "not yet count" is "below count".
    letters = count;
    for (drive = 0; drive != letters; ++drive)
        platform::select_disk(drive);
}

// One floppy drive can have two letters (A: and B:) and answers to one of them at a time: a
// letter it does not answer to now is a phantom, whose next use stops at a prompt to insert a
// disk. When DOS (3.2 and later) maps the current drive's device to another letter, that
// letter is selected. A DOS that maps no other letter, or does not know the function, leaves
// the current drive as it is. A drive mapped to itself is selected again, which changes nothing
// and costs no check of its number.
void leave_no_phantom_current() {
    // Letter 0, no other one, comes out as drive number FFh, which no DOS has.
    const int8_t mapped = int8_t(platform::logical_drive_map() - 1);
    if (mapped >= 0) platform::select_disk(uint8_t(mapped));
}

} // namespace

int16_t run() {
    const char option = platform::first_option();
    if (option == '?') {
        platform::display_string(kHelp);
        return kDone;
    }
    if (platform::refuses(option)) {
        platform::report_unknown_argument(kRefusal);
        return kUnknownArgument;
    }
    if (option == platform::kNoWord) platform::display_string(kBanner.bytes);
    select_each_drive(drive_count());
    leave_no_phantom_current();
    return kDone;
}

} // namespace topdisk
