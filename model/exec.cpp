// DOS function 4Bh (load and execute): what the program asked for, the test's child, the return.
#include "model/exec.h"

#include <algorithm>

#include "dos_layout/dos_layout.h"
#include "model/fcb.h"
#include "model/layout.h"

namespace model {

namespace {

// DOS takes paths of up to 128 bytes and copies the 128 bytes of a command tail area.
constexpr uint32_t kLongestPath = 128;
constexpr uint32_t kTailAreaBytes = 128;

std::string read_text(const Memory& memory, uint32_t at, uint32_t limit) {
    std::string text;
    for (char c; text.size() < limit && (c = char(memory.read_byte(at))) != '\0'; ++at)
        text += c;
    return text;
}

// What a DOS that keeps nothing leaves: stack and data segment elsewhere (on a stack that is
// not the program's), other values in every general register and their upper halves, FS and GS,
// and the direction flag set.
void disorder(Registers& regs) {
    regs.ax = 0xA1A1;
    regs.bx = 0xB2B2;
    regs.cx = 0xC3C3;
    regs.dx = 0xD4D4;
    regs.si = 0xE5E5;
    regs.di = 0xF6F6;
    regs.bp = 0x0BAD;
    regs.ss = kExecReturnStackSegment;
    regs.sp = kExecReturnStackPointer;
    regs.ds = regs.es = regs.fs = regs.gs = 0x0060;
    std::fill(std::begin(regs.upper), std::end(regs.upper), uint16_t(0x5A5A));
    regs.flags |= dos_layout::kDirectionFlag;
}

} // namespace

bool load_and_execute_service(Dos& dos, Registers& regs) {
    if (regs.al() != 0) return false;
    const Memory& memory = dos.memory();
    ExecRequest request;
    request.path = read_text(memory, linear(regs.ds, regs.dx), kLongestPath);
    const auto block = memory.read_record<dos_layout::ExecParameterBlock>(linear(regs.es, regs.bx));
    request.environment = block.environment_segment;
    const uint32_t tail = linear(block.tail_segment, block.tail_offset);
    request.tail =
        memory.read_bytes(tail, std::min<uint32_t>(memory.read_byte(tail) + 2u, kTailAreaBytes));
    request.fcb1 =
        memory.read_bytes(linear(block.fcb1_segment, block.fcb1_offset), dos_layout::kFcbAreaBytes);
    request.fcb2 =
        memory.read_bytes(linear(block.fcb2_segment, block.fcb2_offset), dos_layout::kFcbAreaBytes);

    const uint16_t error = dos.load_and_execute(request);
    disorder(regs);
    if (error != 0) {
        regs.flags |= dos_layout::kCarryFlag;
        regs.ax = error;
    } else {
        regs.flags &= uint16_t(~dos_layout::kCarryFlag);
    }
    return true;
}

} // namespace model
