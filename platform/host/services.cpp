// The platform services over the modelled PC, through its typed and register faces.
#include "platform/services.h"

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

} // namespace

void host::attach(model::Machine& machine) {
    attached = &machine;
}

// The tool's own data segment is that of its process header, as in a .COM.
bool software_interrupt(uint8_t number, CpuRegisters& regs) {
    using Word = CpuRegisters;
    const uint16_t own_segment = own_process_header().segment;
    model::Registers cpu{};
    cpu.ax = regs[Word::kAx];
    cpu.bx = regs[Word::kBx];
    cpu.cx = regs[Word::kCx];
    cpu.dx = regs[Word::kDx];
    cpu.si = regs[Word::kSi];
    cpu.di = regs[Word::kDi];
    cpu.ds = regs[Word::kDs] != 0 ? regs[Word::kDs] : own_segment;
    cpu.es = regs[Word::kEs] != 0 ? regs[Word::kEs] : own_segment;
    cpu.ss = cpu.cs = own_segment;
    machine().interrupt(number, cpu);
    regs[Word::kAx] = cpu.ax;
    regs[Word::kBx] = cpu.bx;
    regs[Word::kCx] = cpu.cx;
    regs[Word::kDx] = cpu.dx;
    regs[Word::kSi] = cpu.si;
    regs[Word::kDi] = cpu.di;
    regs[Word::kDs] = own_segment;
    regs[Word::kEs] = cpu.es;
    return (cpu.flags & model::kCarryFlag) != 0;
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
    return reinterpret_cast<char*>(machine().memory() + linear(own_process_header().at(offset)));
}

int16_t write_handle(uint16_t handle, const char* bytes, uint16_t count) {
    const auto written = machine().write(handle, reinterpret_cast<const uint8_t*>(bytes), count);
    return written ? int16_t(*written) : int16_t(-1);
}

} // namespace platform
