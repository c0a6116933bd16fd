// What batrun hands DOS function 4Bh: the child's path, its command tail, two file control
// blocks and the execute parameter block.
#include "batrun/child.h"

#include "platform/services.h"

namespace batrun {

namespace {

using Regs = platform::CpuRegisters;

constexpr char kTailPrefix[] = "/c ";
constexpr uint8_t kTailPrefixChars = sizeof kTailPrefix - 1;

} // namespace

uint8_t make_child_path(platform::ProgramSegmentPrefix psp, Word program, ChildPath& path) {
    const uint8_t length = program.length < kPathChars ? program.length : kPathChars;
    for (uint8_t i = 0; i < length; ++i)
        path.text[i] = tail_byte(psp, uint8_t(program.offset + i));
    path.text[length] = '\0';
    return length;
}

void make_child_tail(platform::ProgramSegmentPrefix psp, Word batch_file) {
    using Psp = platform::ProgramSegmentPrefix;
    const uint8_t count = batch_file.length < kTailChars - kTailPrefixChars
                              ? batch_file.length
                              : uint8_t(kTailChars - kTailPrefixChars);
    // The word moves to just after the prefix: one byte to the right when word 1 was a single
    // character (copied from its end, then), else to the left.
    const bool rightwards = batch_file.offset < kTailPrefixChars;
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t k = rightwards ? uint8_t(count - 1 - i) : i;
        platform::write_byte(psp.at(uint16_t(Psp::kTailText + kTailPrefixChars + k)),
                             uint8_t(tail_byte(psp, uint8_t(batch_file.offset + k))));
    }
    for (uint8_t i = 0; i < kTailPrefixChars; ++i)
        platform::write_byte(psp.at(uint16_t(Psp::kTailText + i)), uint8_t(kTailPrefix[i]));
    const uint8_t length = uint8_t(kTailPrefixChars + count);
    platform::write_byte(psp.at(uint16_t(Psp::kTailText + length)), '\r');
    platform::write_byte(psp.at(kChildTail), length);
}

ExecParameterBlock make_parameter_block(platform::ProgramSegmentPrefix psp) {
    const uint16_t environment =
        platform::read_word(psp.at(platform::ProgramSegmentPrefix::kEnvironmentSegment));
    return {environment, {kChildTail, psp.segment}, {kFcb1, psp.segment}, {kFcb2, psp.segment}};
}

uint16_t parse_file_name(uint16_t text, uint16_t area) {
    Regs regs{};
    regs[Regs::kAx] = 0x2901;
    regs[Regs::kSi] = text;
    regs[Regs::kDi] = area;
    platform::software_interrupt(0x21, regs);
    return regs[Regs::kSi];
}

uint16_t load_and_execute(const ChildPath& path, const ExecParameterBlock& block) {
    Regs regs{};
    regs[Regs::kAx] = 0x4b00;
    regs[Regs::kDx] = uint16_t(uintptr_t(path.text));
    regs[Regs::kBx] = uint16_t(uintptr_t(&block));
    // The interrupt routine keeps the stack and data segment where it finds them again: the
    // child may leave every register changed.
    if (!platform::software_interrupt(0x21, regs)) return 0;
    return regs[Regs::kAx];
}

} // namespace batrun
