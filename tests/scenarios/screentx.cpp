// SCREENTX.COM: writes the characters of the text screen (80 x 25, at B000:0000 in the
// monochrome mode 7 of an MDA or Hercules card, at B800:0000 otherwise) to standard output,
// one row per line without its trailing blanks, so that a DOSBox scenario can read what a batch
// file showed on the screen.
#include "dos_layout/dos_layout.h"
#include "platform/program.h"
#include "platform/services.h"

namespace {

constexpr uint16_t kColourScreenSegment = 0xB800;
constexpr uint16_t kMonoScreenSegment = 0xB000;
constexpr uint8_t kMonoTextMode = 7;
constexpr uint16_t kColumns = 80;
constexpr uint16_t kRows = 25;

} // namespace

int16_t program_main() {
    const uint16_t screen =
        platform::read_field(dos_layout::BiosDataArea{}, dos_layout::BiosDataArea::kVideoMode) ==
                kMonoTextMode
            ? kMonoScreenSegment
            : kColourScreenSegment;
    char row[kColumns + 2];
    for (uint16_t y = 0; y < kRows; ++y) {
        uint16_t length = 0;
        for (uint16_t x = 0; x < kColumns; ++x) {
            // Each cell is a character and its attribute.
            row[x] = char(platform::read_byte({screen, uint16_t((y * kColumns + x) * 2)}));
            if (row[x] != ' ') length = uint16_t(x + 1);
        }
        row[length] = '\r';
        row[length + 1] = '\n';
        platform::write_handle(platform::kStandardOutput, row, uint16_t(length + 2));
    }
    return 0;
}
