// The platform services over the modelled PC: each DOS and BIOS service through the model's
// interrupt, as the program's INT would issue it; memory and ports read and written in place.
#include "platform/services.h"
#include "dos_layout/dos_layout.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/hex.h"
#include "model/machine.h"

namespace platform {

namespace {

model::Machine* attached = nullptr;

model::Machine& machine() {
    if (attached == nullptr) throw std::logic_error("no modelled machine attached");
    return *attached;
}

uint32_t linear(dos_layout::FarAddress address) {
    return model::linear(address.segment, address.offset);
}

// A service's registers as the program would have them: every segment its own, as in a .COM,
// and AX the function asked for.
model::Registers own_registers(uint16_t ax = 0) {
    const uint16_t own_segment = own_process_header().segment;
    model::Registers regs{};
    regs.ax = ax;
    regs.ds = regs.es = regs.ss = regs.cs = own_segment;
    return regs;
}

bool carry(const model::Registers& regs) {
    return (regs.flags & dos_layout::kCarryFlag) != 0;
}

constexpr uint32_t kSegmentBytes = 0x10000;

// What a near pointer of the tool's logic gives DOS. On DOS all the program's bytes lie in its
// own segment, so DOS finds them at the pointer's offset. On the host only what own_data() gives
// lies there, in the modelled memory; the logic's constants and variables (a banner, a path, a
// parameter block) lie in the host's. For the call, those bytes are copied to the top of the
// program's block, where its stack would be, and the block has its own bytes back afterwards, so
// the service reads what the program passed and a test sees the block the program left. Bytes
// in modelled memory outside the segment cannot be reached through a near pointer: the test
// stops there, since on DOS the service would read other bytes.
class NearBytes {
public:
    // The block has its own bytes back, the last lent first.
    void give_back() {
        while (!lent_.empty()) {
            machine().memory().write_bytes(lent_.back().address, lent_.back().saved);
            lent_.pop_back();
        }
    }

    // The offset in the program's segment at which DOS finds the `count` bytes at `bytes`; bytes
    // lent in one call lie one below the other.
    uint16_t offset_of(const void* bytes, uint32_t count) {
        model::Memory& memory = machine().memory();
        const uint32_t segment = model::linear(machine().dos().program_psp(), 0);
        const auto* byte = static_cast<const uint8_t*>(bytes);
        if (byte >= memory.data() && byte < memory.data() + model::kMemorySize) {
            const uint32_t address = uint32_t(byte - memory.data());
            if (address < segment || address + count > segment + kSegmentBytes)
                throw std::logic_error("a near pointer to " + hex(address) +
                                       ", outside the program's segment at " + hex(segment));
            return uint16_t(address - segment);
        }
        return lend(segment, byte, count);
    }

private:
    struct Lent {
        uint32_t address;
        std::string saved; // what the block held there
    };

    uint16_t lend(uint32_t segment, const uint8_t* bytes, uint32_t count) {
        model::Memory& memory = machine().memory();
        const uint32_t top = lent_.empty()
                                 ? segment + std::min(machine().dos().program_paragraphs() *
                                                          uint32_t(dos_layout::kParagraphBytes),
                                                      kSegmentBytes)
                                 : lent_.back().address;
        // Never over the process header, which the services read on their own.
        if (top < segment + dos_layout::ProgramSegmentPrefix::kSizeBytes + count)
            throw std::logic_error("no room in the program's block for " + std::to_string(count) +
                                   " bytes that DOS is to read");
        const uint32_t address = top - count;
        lent_.push_back({address, memory.read_bytes(address, count)});
        memory.write_bytes(address, std::string_view(reinterpret_cast<const char*>(bytes), count));
        return uint16_t(address - segment);
    }

    static std::string hex(uint32_t value) { return model::hex(value, 5) + "h"; }

    std::vector<Lent> lent_;
};

// What the arguments of the call being made have lent.
NearBytes lent;

// The bytes of a text that ends with `end`, the end included.
uint32_t length_to(const char* text, char end) {
    uint32_t length = 0;
    while (text[length] != end)
        ++length;
    return length + 1;
}

} // namespace

void host::attach(model::Machine& machine) {
    attached = &machine;
}

model::Machine& host::machine() {
    return platform::machine();
}

uint16_t near_bytes(const void* bytes, uint16_t count) {
    return lent.offset_of(bytes, count);
}

uint16_t near_text(const char* text, char end) {
    return lent.offset_of(text, length_to(text, end));
}

namespace {

// Each register a line can name, in the model's record and in a call's.
struct RegisterPair {
    uint16_t word; // its ServiceRegister bits
    uint16_t model::Registers::*cpu;
    uint16_t ServiceRegisters::*call;
};
constexpr RegisterPair kRegisterPairs[] = {
    {kAx, &model::Registers::ax, &ServiceRegisters::ax},
    {kBx, &model::Registers::bx, &ServiceRegisters::bx},
    {kCx, &model::Registers::cx, &ServiceRegisters::cx},
    {kDx, &model::Registers::dx, &ServiceRegisters::dx},
    {kSi, &model::Registers::si, &ServiceRegisters::si},
    {kDi, &model::Registers::di, &ServiceRegisters::di},
    {kEs, &model::Registers::es, &ServiceRegisters::es},
};

} // namespace

ServiceRegisters issue(const Service& service, const ServiceRegisters& in) {
    // What the line selects, then the arguments over it; a byte register's argument leaves the
    // high byte of its word as it was.
    model::Registers regs = own_registers(service.selection.ax);
    regs.bx = service.selection.bx;
    for (const RegisterPair& pair : kRegisterPairs) {
        if (!service.takes_any(pair.word)) continue;
        const bool low_only = (pair.word & (kAl | kBl | kCl | kDl)) != 0 &&
                              (service.takes & pair.word & (kAh | kBh | kCh | kDh)) == 0;
        uint16_t& cpu = regs.*pair.cpu;
        const uint16_t value = in.*pair.call;
        cpu = low_only ? uint16_t((cpu & 0xFF00) | (value & 0xFF)) : value;
    }
    machine().issue_without_cpu(service.interrupt, regs);
    lent.give_back();
    ServiceRegisters out;
    out.carry = carry(regs);
    if (service.carry == Carry::kNoAnswer && out.carry) regs.set_al(0);
    for (const RegisterPair& pair : kRegisterPairs)
        if (service.answers_any(pair.word)) out.*pair.call = regs.*pair.cpu;
    return out;
}

uint8_t read_byte(dos_layout::FarAddress address) {
    return machine().memory().read_byte(linear(address));
}

uint16_t read_word(dos_layout::FarAddress address) {
    return machine().memory().read_word(linear(address));
}

void write_byte(dos_layout::FarAddress address, uint8_t value) {
    machine().memory().note_program_write(linear(address), 1);
    machine().memory().write_byte(linear(address), value);
}

void write_word(dos_layout::FarAddress address, uint16_t value) {
    machine().memory().note_program_write(linear(address), 2);
    machine().memory().write_word(linear(address), value);
}

uint8_t read_port(uint16_t port) {
    return machine().port_in(port);
}

dos_layout::ProgramSegmentPrefix own_process_header() {
    return {machine().dos().program_psp()};
}

char* own_data(uint16_t offset) {
    return reinterpret_cast<char*>(machine().memory().data() +
                                   linear({own_process_header().segment, offset}));
}

} // namespace platform
