// The DOS file-name parser: drive, name and extension of a file control block, from a text.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "dos_layout/dos_layout.h"
#include "model/dos.h"
#include "model/memory.h"
#include "model/registers.h"

namespace model {

// Function 29h's AL bit that skips one leading separator and the blanks after it.
constexpr uint8_t kSkipLeadingSeparator = 0x01;

// Function 29h's AL: no wildcard, a wildcard, or a drive that is not valid.
constexpr uint8_t kParsedPlain = 0x00;
constexpr uint8_t kParsedWildcards = 0x01;
constexpr uint8_t kParsedBadDrive = 0xFF;

struct FcbName {
    std::array<uint8_t, dos_layout::kFcbNameBytes>
        fields;      // drive (0 = default, 1 = A:), name, extension
    size_t consumed; // characters of the text taken
    uint8_t result;  // AL
};

// Parses the start of `text` as DOSBox's function 29h does (measured): with
// kSkipLeadingSeparator one of ": . ; , = + blank tab" and the blanks after it are skipped; a
// drive "X:" whose drive `drive_valid` (0 = A:) refuses leaves drive byte 0 and answers FFh;
// the name ends at a terminator, at '.', or after eight characters, the extension likewise after
// three; '*' fills the rest of its field with '?'; a-z are upper-cased and every other byte
// stays. Terminators are the control characters and " / [ ] : | < > + = ; , blank and tab.
FcbName parse_fcb_name(std::string_view text, uint8_t control,
                       const std::function<bool(uint8_t)>& drive_valid);

// Fills the PSP's two file control blocks from the command tail as DOSBox's shell does: the
// first from the tail, the second from where the first stopped, past blanks, with no separator
// skipped (measured: " x.y,z.w" leaves the second blank).
void fill_psp_fcbs(Memory& memory, const Dos& dos, uint16_t psp, std::string_view tail);

// DOS function 29h on the registers; false for control bits the model does not provide.
bool parse_file_name_service(Memory& memory, const Dos& dos, Registers& regs);

} // namespace model
