// The DOS file-name parser: drive, name and extension of a file control block, from a text.
#include "model/fcb.h"

#include <algorithm>

#include "dos_layout/dos_layout.h"
#include "model/layout.h"

namespace model {

using dos_layout::ProgramSegmentPrefix;

namespace {

// Turns file-name text into the drive, name and extension bytes of a file control block. Both
// entry points share one parser: one fills the two blocks in a process header from a command tail,
// the other answers function 29h from the registers. The parser reports how many characters it
// took, which tells the first where the second name may start and the second how far to advance
// SI.
constexpr std::string_view kSeparators = ":.;,=+ \t";
constexpr std::string_view kTerminators = "\"/[]:|<>+=;, \t";
constexpr size_t kNameChars = 8;
constexpr size_t kExtensionChars = 3;
// Function 29h reads no further than this; a longer run of blanks is not a file name.
constexpr uint16_t kLongestText = 0x100;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_terminator(char c) {
    // The cast keeps characters from 0x80 up out of the control range where char is signed. A NUL
    // or carriage return ends a name here.
    return static_cast<uint8_t>(c) < 0x20 || kTerminators.find(c) != std::string_view::npos;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Fills `field` from `text` at `at` up to a terminator, '.', or the field's end; '*' fills the
// rest with '?' and ends the field. Returns whether a wildcard was seen.
bool parse_field(std::string_view text, size_t& at, uint8_t* field, size_t size) {
    bool wildcard = false;
    for (size_t used = 0; used < size && at < text.size(); ++used, ++at) {
        const char c = text[at];
        if (is_terminator(c) || c == '.') break;
        if (c == '*') {
            // For "AB*" in an eight-character field, two letters are already stored, so six '?'
            // follow.
            std::fill(field + used, field + size, uint8_t('?'));
            ++at;
            return true;
        }
        wildcard |= c == '?';
        field[used] = uint8_t(upper(c));
    }
    return wildcard;
}

} // namespace

FcbName parse_fcb_name(std::string_view text, uint8_t control,
                       const std::function<bool(uint8_t)>& drive_valid) {
    FcbName parsed{};
    // Byte 0 is the drive, 0 when the text names none; the space-padded name and extension follow.
    parsed.fields.fill(' ');
    parsed.fields[0] = 0;
    size_t at = 0;
    if ((control & kSkipLeadingSeparator) != 0) {
        // At most one separator goes, then blanks only: in ";;A" the second ';' stays and leaves
        // the name empty.
        if (at < text.size() && kSeparators.find(text[at]) != std::string_view::npos) ++at;
        while (at < text.size() && is_blank(text[at]))
            ++at;
    }
    bool bad_drive = false;
    if (at + 1 < text.size() && text[at + 1] == ':' && upper(text[at]) >= 'A' &&
        upper(text[at]) <= 'Z') {
        const uint8_t drive = uint8_t(upper(text[at]) - 'A');
        bad_drive = !drive_valid(drive);
        if (!bad_drive) parsed.fields[0] = uint8_t(drive + 1);
        // A refused drive's prefix is skipped too, so its name is still parsed while the drive
        // byte stays 0.
        at += 2;
    }
    bool wildcard = parse_field(text, at, &parsed.fields[1], kNameChars);
    if (at < text.size() && text[at] == '.') {
        ++at;
        wildcard |= parse_field(text, at, &parsed.fields[1 + kNameChars], kExtensionChars);
    }
    parsed.consumed = at;
    // A bad drive outranks wildcards in the result.
    parsed.result = bad_drive ? kParsedBadDrive : wildcard ? kParsedWildcards : kParsedPlain;
    return parsed;
}

void fill_psp_fcbs(Memory& memory, const Dos& dos, uint16_t psp, std::string_view tail) {
    const auto valid = [&dos](uint8_t drive) { return dos.drive_valid(drive); };
    const FcbName first = parse_fcb_name(tail, kSkipLeadingSeparator, valid);
    std::string_view rest = tail.substr(first.consumed);
    // The second parse skips no separators itself, so blanks between the names must go first.
    while (!rest.empty() && is_blank(rest.front()))
        rest.remove_prefix(1);
    const FcbName second = parse_fcb_name(rest, 0, valid);
    const auto write_area = [&memory, psp](auto field, const FcbName& name) {
        std::string area(field.bytes, '\0');
        std::copy(name.fields.begin(), name.fields.end(), area.begin());
        memory.write_field(psp, field, area);
    };
    write_area(ProgramSegmentPrefix::kFcb1, first);
    write_area(ProgramSegmentPrefix::kFcb2, second);
}

bool parse_file_name_service(Memory& memory, const Dos& dos, Registers& regs) {
    const uint8_t control = regs.al();
    if ((control & ~kSkipLeadingSeparator) != 0) return false;
    // Stops at the segment's end: SI = 0xFFF0 leaves 16 bytes.
    const uint16_t length = uint16_t(std::min<uint32_t>(kLongestText, 0x10000u - regs.si));
    const std::string text = memory.read_bytes(linear(regs.ds, regs.si), length);
    const FcbName parsed =
        parse_fcb_name(text, control, [&dos](uint8_t drive) { return dos.drive_valid(drive); });
    const uint32_t area = linear(regs.es, regs.di);
    memory.note_program_write(area, dos_layout::kFcbNameBytes);
    for (uint8_t i = 0; i < dos_layout::kFcbNameBytes; ++i)
        memory.write_byte(area + i, parsed.fields[i]);
    // SI ends at the first character not parsed, wrapping to 0 if the parse reached the segment's
    // end.
    regs.si = uint16_t(regs.si + parsed.consumed);
    regs.set_al(parsed.result);
    return true;
}

} // namespace model
