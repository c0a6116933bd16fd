// The main routine of the directory marker: DRV and CWD into the parent's environment.
#include "dirmark/dirmark.h"

#include "dirmark/locator.h"
#include "dirmark/store.h"
#include "dos_layout/dos_layout.h"
#include "platform/authorship.h"
#include "platform/help.h"
#include "platform/joined_text.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/text_stream.h"
#include "platform/version.h"

namespace dirmark {

namespace {

using platform::kStandardError;

// The directory string is read with a limit of 79 bytes, its NUL included; after its drive letter,
// colon and backslash that leaves 75 characters of path.
constexpr uint16_t kPathLimit = 79 - 3;
// CWD's text is built where DOS function 47h writes the path: in our process header's command
// tail area, which is ours and which nothing reads after the help check, the one buffer that
// both the real and the modelled DOS can fill. The path lands right after "CWD=\". DRV's text,
// its letter filled in, lies right before CWD's, over the end of the second file control block,
// which DOS filled from the tail and nothing reads: one copy writes the start of both.
constexpr auto& kNames = "DRV=?:\0CWD=\\";
// DRV's text with its NUL: the bytes before CWD's.
constexpr uint16_t kDriveBytes = platform::text_length(kNames) + 1;
constexpr uint16_t kTextBuffer = dos_layout::ProgramSegmentPrefix::kTailLength.offset;
constexpr uint16_t kDriveBuffer = kTextBuffer - kDriveBytes;
constexpr uint16_t kPathBuffer = kDriveBuffer + sizeof kNames - 1;
static_assert(kDriveBuffer >= dos_layout::ProgramSegmentPrefix::kFcb2.offset,
              "DRV's text would reach the first file control block");

// The banner: the program and its version, the notice the other tools show, what it does; joined
// at compile time and NUL-ended, so that one call of write_text writes it.
constexpr const char* kBannerPieces[] = {"DIRMARK " BATTOOLS_VERSION " ",
                                         platform::kAuthorshipNotice, " Set DRV and CWD.\n"};
constexpr auto kBanner =
    platform::joined<platform::joined_length(kBannerPieces) + 1>(kBannerPieces);

constexpr char kHelp[] =
    "DIRMARK " BATTOOLS_VERSION " sets DRV and CWD to the current drive and directory.\n"
    "Usage: DIRMARK [/Q]   (/Q: no banner)\n"
    "Exit status: 0 set, 1 no room, 2 no environment, 3 no directory, 99 usage\n";

constexpr char kRefusal[] = "DIRMARK: unknown argument";

// Writes `text` to standard error, where every message of DIRMARK goes; one call for them all
// takes less code than passing the handle at each.
[[gnu::noinline]] void say(const char* text) {
    platform::write_text(kStandardError, text);
}

// Stores `text`, or says on standard error that it found no room: kStored or kNoRoom.
int16_t store(char* text) {
    if (put_variable(text) == 0) return kStored;
    say("No room in environment for ");
    say(text);
    say("\n");
    return kNoRoom;
}

} // namespace

int16_t run() {
    // Help goes where the user reads it, standard output, and nothing else happens.
    const char option = platform::first_option();
    if (option == '?') {
        platform::write_text(platform::kStandardOutput, kHelp);
        return kStored;
    }
    if (platform::refuses(option)) {
        platform::report_unknown_argument(kRefusal);
        return kUnknownArgument;
    }
    if (option == platform::kNoWord) say(kBanner.bytes);
    if (find_parent_environment() == 0) {
        say("Sorry can't find Parent environment.\n");
        return kNoParentEnvironment;
    }

    const uint8_t drive = platform::current_drive();
    __builtin_memcpy(platform::own_data(kDriveBuffer), kNames, sizeof kNames - 1);
    if (!platform::current_directory(uint8_t(drive + 1), kPathBuffer)) return kNoDirectory;
    const char* const path = platform::own_data(kPathBuffer);
    for (uint16_t length = 0; path[length] != '\0';)
        if (++length == kPathLimit) return kNoDirectory;

    char* const drive_text = platform::own_data(kDriveBuffer);
    drive_text[4] = char('A' + drive);
    // Both are stored, whatever the first one's status; either one's kNoRoom is the result.
    static_assert(kStored == 0, "kStored | kNoRoom must be kNoRoom");
    int16_t status = store(drive_text);
    status |= store(platform::own_data(kTextBuffer));
    return status;
}

} // namespace dirmark
