// The platform services over the modelled PC, through its typed and register faces.
#include "platform/services.h"

#include "platform/interrupt.h"

#include <stdexcept>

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
    machine().interrupt(number, regs);
    return regs;
}

bool carry(const model::Registers& regs) {
    return (regs.flags & model::kCarryFlag) != 0;
}

uint16_t offset_of(const void* own) {
    return uint16_t(static_cast<const uint8_t*>(own) -
                    (machine().memory().data() + linear({own_process_header().segment, 0})));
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

int16_t call_interrupt(int16_t number, const InterruptRegisters& in, InterruptRegisters& out) {
    using Slot = InterruptRegisters;
    if (number == 0) {
        out = InterruptRegisters{};
        return 0;
    }
    auto word = [&in](Slot::Slot high, Slot::Slot low) {
        return uint16_t(uint8_t(in[high]) << 8 | uint8_t(in[low]));
    };
    CpuRegisters regs{{in[Slot::kDs], in[Slot::kEs], in[Slot::kSi], in[Slot::kDi],
                       word(Slot::kAh, Slot::kAl), word(Slot::kBh, Slot::kBl),
                       word(Slot::kCh, Slot::kCl), word(Slot::kDh, Slot::kDl)}};
    const bool set = software_interrupt(uint8_t(number), regs);
    out = InterruptRegisters{};
    out[Slot::kDs] = regs[CpuRegisters::kDs];
    out[Slot::kEs] = regs[CpuRegisters::kEs];
    out[Slot::kSi] = regs[CpuRegisters::kSi];
    out[Slot::kDi] = regs[CpuRegisters::kDi];
    const Slot::Slot halves[] = {Slot::kAh, Slot::kAl, Slot::kBh, Slot::kBl,
                                 Slot::kCh, Slot::kCl, Slot::kDh, Slot::kDl};
    for (uint8_t i = 0; i < 4; ++i) {
        const uint16_t value = regs.words[CpuRegisters::kAx + i];
        out[halves[2 * i]] = uint8_t(value >> 8);
        out[halves[2 * i + 1]] = uint8_t(value);
    }
    if (!set) return 0;
    const uint16_t ax = regs[CpuRegisters::kAx];
    return ax == 0 ? 99 : int16_t(ax);
}

uint16_t display_string(const char* text) {
    model::Registers regs = own_registers(0x0900);
    regs.dx = offset_of(text);
    return issue(0x21, regs).ax;
}

uint8_t select_disk(uint8_t drive) {
    model::Registers regs = own_registers(0x0e00);
    regs.dx = drive;
    return uint8_t(issue(0x21, regs).ax);
}

uint8_t current_drive() {
    model::Registers regs = own_registers(0x1900);
    return uint8_t(issue(0x21, regs).ax);
}

uint8_t logical_drive_map() {
    const model::Registers regs = issue(0x21, own_registers(0x440e));
    return carry(regs) ? 0 : uint8_t(regs.ax);
}

uint16_t parse_file_name(uint16_t text, uint16_t fcb) {
    model::Registers regs = own_registers(0x2901);
    regs.si = text;
    regs.di = fcb;
    return issue(0x21, regs).si;
}

int16_t write_handle(uint16_t handle, const char* bytes, uint16_t count) {
    const auto written =
        machine().dos().write(handle, reinterpret_cast<const uint8_t*>(bytes), count);
    return written ? int16_t(*written) : int16_t(-1);
}

bool current_directory(uint8_t drive, uint16_t buffer) {
    model::Registers regs = own_registers(0x4700);
    regs.dx = drive;
    regs.si = buffer;
    return !carry(issue(0x21, regs));
}

ResizeAnswer resize_block(uint16_t segment, uint16_t paragraphs) {
    model::Registers regs = own_registers(0x4a00);
    regs.es = segment;
    regs.bx = paragraphs;
    regs = issue(0x21, regs);
    return {carry(regs) ? regs.ax : uint16_t(0), regs.bx};
}

uint16_t load_and_execute(const char* path, const ExecParameterBlock* block) {
    model::Registers regs = own_registers(0x4b00);
    regs.dx = offset_of(path);
    regs.bx = offset_of(block);
    regs = issue(0x21, regs);
    return carry(regs) ? regs.ax : 0;
}

DisplayCombinationAnswer read_display_combination() {
    model::Registers regs = own_registers(0x1a00);
    regs = issue(0x10, regs);
    return {uint8_t(regs.ax), uint8_t(regs.bx)};
}

EgaInformationAnswer read_ega_information() {
    model::Registers regs = own_registers(0x1200);
    regs.bx = 0x0010;
    regs = issue(0x10, regs);
    return {regs.bx, regs.cx};
}

uint16_t equipment_word() {
    return issue(0x11, own_registers()).ax;
}

uint16_t memory_size_kb() {
    return issue(0x12, own_registers()).ax;
}

uint8_t read_byte(FarAddress address) {
    return machine().read_byte(linear(address));
}

uint16_t read_word(FarAddress address) {
    return machine().read_word(linear(address));
}

void write_byte(FarAddress address, uint8_t value) {
    machine().note_program_write(linear(address), 1);
    machine().write_byte(linear(address), value);
}

void write_word(FarAddress address, uint16_t value) {
    machine().note_program_write(linear(address), 2);
    machine().write_word(linear(address), value);
}

uint8_t read_port(uint16_t port) {
    return machine().port_in(port);
}

ProgramSegmentPrefix own_process_header() {
    return {machine().program_psp()};
}

char* own_data(uint16_t offset) {
    return reinterpret_cast<char*>(machine().memory().data() +
                                   linear(own_process_header().at(offset)));
}

} // namespace platform
