// The platform services over the modelled PC: each DOS and BIOS service through the model's
// interrupt, as the program's INT would issue it; memory and ports read and written in place.
#include "platform/services.h"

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

uint32_t linear(FarAddress address) {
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

// Issues `number` through the model's register face, as the program's INT would.
model::Registers issue(uint8_t number, model::Registers regs) {
    machine().issue_without_cpu(number, regs);
    return regs;
}

bool carry(const model::Registers& regs) {
    return (regs.flags & model::kCarryFlag) != 0;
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
    NearBytes() = default;
    NearBytes(const NearBytes&) = delete;
    NearBytes& operator=(const NearBytes&) = delete;

    ~NearBytes() {
        for (const Lent& lent : lent_)
            machine().memory().write_bytes(lent.address, lent.saved);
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
                                                          uint32_t(kParagraphBytes),
                                                      kSegmentBytes)
                                 : lent_.back().address;
        // Never over the process header, which the services read on their own.
        if (top < segment + ProgramSegmentPrefix::kSizeBytes + count)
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

bool software_interrupt(uint8_t number, CpuRegisters& regs) {
    using Index = CpuRegisters;
    model::Registers cpu = own_registers();
    const uint16_t own_segment = cpu.ds;
    cpu.ax = regs[Index::kAx];
    cpu.bx = regs[Index::kBx];
    cpu.cx = regs[Index::kCx];
    cpu.dx = regs[Index::kDx];
    cpu.si = regs[Index::kSi];
    cpu.di = regs[Index::kDi];
    if (regs[Index::kDs] != 0) cpu.ds = regs[Index::kDs];
    if (regs[Index::kEs] != 0) cpu.es = regs[Index::kEs];
    cpu = issue(number, cpu);
    regs[Index::kAx] = cpu.ax;
    regs[Index::kBx] = cpu.bx;
    regs[Index::kCx] = cpu.cx;
    regs[Index::kDx] = cpu.dx;
    regs[Index::kSi] = cpu.si;
    regs[Index::kDi] = cpu.di;
    regs[Index::kDs] = own_segment;
    regs[Index::kEs] = cpu.es;
    return carry(cpu);
}

uint16_t display_string(const char* text) {
    NearBytes near;
    model::Registers regs = own_registers(0x0900);
    regs.dx = near.offset_of(text, length_to(text, '$'));
    return issue(dos_layout::kDosInterrupt, regs).ax;
}

uint8_t select_disk(uint8_t drive) {
    model::Registers regs = own_registers(0x0e00);
    regs.dx = drive;
    return uint8_t(issue(dos_layout::kDosInterrupt, regs).ax);
}

uint8_t current_drive() {
    model::Registers regs = own_registers(0x1900);
    return uint8_t(issue(dos_layout::kDosInterrupt, regs).ax);
}

uint8_t logical_drive_map() {
    const model::Registers regs = issue(dos_layout::kDosInterrupt, own_registers(0x440e));
    return carry(regs) ? 0 : uint8_t(regs.ax);
}

uint16_t parse_file_name(uint16_t text, uint16_t fcb) {
    model::Registers regs = own_registers(0x2901);
    regs.si = text;
    regs.di = fcb;
    return issue(dos_layout::kDosInterrupt, regs).si;
}

int16_t write_handle(uint16_t handle, const char* bytes, uint16_t count) {
    NearBytes near;
    model::Registers regs = own_registers(0x4000);
    regs.bx = handle;
    regs.cx = count;
    regs.dx = near.offset_of(bytes, count);
    regs = issue(dos_layout::kDosInterrupt, regs);
    return carry(regs) ? int16_t(-1) : int16_t(regs.ax);
}

bool current_directory(uint8_t drive, uint16_t buffer) {
    model::Registers regs = own_registers(0x4700);
    regs.dx = drive;
    regs.si = buffer;
    return !carry(issue(dos_layout::kDosInterrupt, regs));
}

ResizeAnswer resize_block(uint16_t segment, uint16_t paragraphs) {
    model::Registers regs = own_registers(0x4a00);
    regs.es = segment;
    regs.bx = paragraphs;
    regs = issue(dos_layout::kDosInterrupt, regs);
    return {carry(regs) ? regs.ax : uint16_t(0), regs.bx};
}

uint16_t load_and_execute(const char* path, const ExecParameterBlock* block) {
    NearBytes near;
    model::Registers regs = own_registers(0x4b00);
    regs.dx = near.offset_of(path, length_to(path, '\0'));
    regs.bx = near.offset_of(block, sizeof *block);
    regs = issue(dos_layout::kDosInterrupt, regs);
    return carry(regs) ? regs.ax : 0;
}

DisplayCombinationAnswer read_display_combination() {
    model::Registers regs = own_registers(0x1a00);
    regs = issue(dos_layout::kVideoInterrupt, regs);
    return {uint8_t(regs.ax), uint8_t(regs.bx)};
}

EgaInformationAnswer read_ega_information() {
    model::Registers regs = own_registers(0x1200);
    regs.bx = 0x0010;
    regs = issue(dos_layout::kVideoInterrupt, regs);
    return {regs.bx, regs.cx};
}

uint16_t equipment_word() {
    return issue(dos_layout::kEquipmentInterrupt, own_registers()).ax;
}

uint16_t memory_size_kb() {
    return issue(dos_layout::kMemorySizeInterrupt, own_registers()).ax;
}

uint16_t mouse_reset() {
    return issue(dos_layout::kMouseInterrupt, own_registers()).ax;
}

uint8_t read_byte(FarAddress address) {
    return machine().memory().read_byte(linear(address));
}

uint16_t read_word(FarAddress address) {
    return machine().memory().read_word(linear(address));
}

void write_byte(FarAddress address, uint8_t value) {
    machine().memory().note_program_write(linear(address), 1);
    machine().memory().write_byte(linear(address), value);
}

void write_word(FarAddress address, uint16_t value) {
    machine().memory().note_program_write(linear(address), 2);
    machine().memory().write_word(linear(address), value);
}

uint8_t read_port(uint16_t port) {
    return machine().port_in(port);
}

ProgramSegmentPrefix own_process_header() {
    return {machine().dos().program_psp()};
}

char* own_data(uint16_t offset) {
    return reinterpret_cast<char*>(machine().memory().data() +
                                   linear(own_process_header().at(offset)));
}

} // namespace platform
