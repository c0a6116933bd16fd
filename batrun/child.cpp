// What batrun hands DOS function 4Bh: the child's path, its command tail, two file control
// blocks and the execute parameter block.
#include "batrun/child.h"

#include "dos_layout/dos_layout.h"
#include "platform/services.h"

namespace batrun {

namespace {

constexpr char kTailPrefix[] = "/c ";
constexpr uint8_t kTailPrefixChars = sizeof kTailPrefix - 1;

} // namespace

uint8_t make_child_path(TailWord program, ChildPath& path) {
    const uint8_t length = program.length < kPathChars ? program.length : kPathChars;
    for (uint8_t i = 0; i < length; ++i)
        path.text[i] = program.text[i];
    path.text[length] = '\0';
    return length;
}

void make_child_tail(TailWord batch_file, char* area) {
    char* const text = area + 1;
    const uint8_t count = batch_file.length < kTailChars - kTailPrefixChars
                              ? batch_file.length
                              : uint8_t(kTailChars - kTailPrefixChars);
    for (uint8_t i = 0; i < count; ++i)
        text[kTailPrefixChars + i] = batch_file.text[i];
    for (uint8_t i = 0; i < kTailPrefixChars; ++i)
        text[i] = kTailPrefix[i];
    const uint8_t length = uint8_t(kTailPrefixChars + count);
    text[length] = '\r';
    area[0] = char(length);
}

dos_layout::ExecParameterBlock make_parameter_block(uint16_t environment_segment,
                                                    uint16_t psp_segment) {
    return {environment_segment, kChildTail, psp_segment, kFcb1, psp_segment, kFcb2, psp_segment};
}

void parse_file_names() {
    // The second parse starts where the first stopped.
    platform::parse_file_name(platform::parse_file_name(kChildTail + 1, kFcb1), kFcb2);
}

} // namespace batrun
