// The modelled PC: its devices (memory, DOS, BIOS, mouse driver) tied together, its
// configuration, the interrupt vectors and what the running program did to it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/arena.h"
#include "model/bios.h"
#include "model/dos.h"
#include "model/machine_types.h"
#include "model/memory.h"
#include "model/mouse.h"

namespace model {

class Machine {
public:
    using Handler = std::function<void(Registers&)>;

    explicit Machine(MachineConfig config = {});
    Machine(const Machine&) = delete; // the devices hold references into it
    Machine& operator=(const Machine&) = delete;

    const MachineConfig& config() const { return config_; }
    Records& records() { return records_; }
    const Records& records() const { return records_; }
    const std::string& output(uint16_t handle) const;

    Memory& memory() { return memory_; }
    const Memory& memory() const { return memory_; }
    Dos& dos() { return dos_; }
    const Dos& dos() const { return dos_; }

    // The memory's accessors, as most callers use them.
    uint8_t read_byte(uint32_t address) const { return memory_.read_byte(address); }
    uint16_t read_word(uint32_t address) const { return memory_.read_word(address); }
    void write_byte(uint32_t address, uint8_t value) { memory_.write_byte(address, value); }
    void write_word(uint32_t address, uint16_t value) { memory_.write_word(address, value); }
    void write_bytes(uint32_t address, std::string_view bytes) {
        memory_.write_bytes(address, bytes);
    }
    std::string read_bytes(uint32_t address, uint32_t count) const {
        return memory_.read_bytes(address, count);
    }
    void allow_writes(uint32_t begin, uint32_t end) { memory_.allow_writes(begin, end); }
    void note_program_write(uint32_t address, uint32_t size) {
        memory_.note_program_write(address, size);
    }

    // DOS's state, as the loader and the tests use it.
    bool has_arena() const { return dos_.has_arena(); }
    uint16_t first_mcb() const { return dos_.first_mcb(); }
    void set_first_mcb(uint16_t segment) { dos_.set_first_mcb(segment); }
    uint16_t memory_top() const { return dos_.memory_top(); }
    uint16_t parent_psp() const { return dos_.parent_psp(); }
    uint16_t parent_environment() const { return dos_.parent_environment(); }
    uint16_t interpreter_end() const { return dos_.interpreter_end(); }
    uint16_t program_psp() const { return dos_.program_psp(); }
    uint16_t program_paragraphs() const { return dos_.program_paragraphs(); }
    void set_parent(uint16_t psp, uint16_t environment) { dos_.set_parent(psp, environment); }
    void set_program(uint16_t psp, uint16_t environment) { dos_.set_program(psp, environment); }
    uint8_t current_drive() const { return dos_.current_drive(); }
    bool drive_valid(uint8_t drive) const { return dos_.drive_valid(drive); }
    // The arena's blocks from the first MCB; nothing on DOS 1.
    std::vector<ArenaEntry> arena() const;

    // A test's own service `number`, answering instead of the built-in one.
    void install_handler(uint8_t number, Handler handler) {
        handlers_[number] = std::move(handler);
    }
    // A call of a service the model does not provide ends the run unless a test expects it.
    void expect_unknown_services() { unknown_services_expected_ = true; }
    // Interrupt `number` without a CPU, as the host backend issues it: only the model's own
    // service can answer, so the vector must still point at its entry.
    void interrupt(uint8_t number, Registers& regs);
    // Service `number` (the test's handler or the built-in one), reached through its entry.
    void serve(uint8_t number, Registers& regs);
    // Where vector `number` points until a program changes it.
    static FarPointer service_entry(uint8_t number);
    // Whether `at` is where the CPU core takes INT `number` as the call of the model's service:
    // its entry, or the mouse driver's handler at offset 0000h of its segment.
    bool is_service_entry(uint8_t number, FarPointer at) const;
    uint8_t port_in(uint16_t port) { return bios_.port_in(port); }

    void fault(std::string message) { records_.note_fault(std::move(message)); }
    bool stopped() const { return records_.terminated || !records_.fault.empty(); }

    FarPointer vector(uint8_t number) const;
    void set_vector(uint8_t number, FarPointer target);

private:
    void provide(uint8_t number, Registers& regs); // the built-in service `number`
    void unknown(uint8_t number, const Registers& regs);
    void lay_out();

    MachineConfig config_;
    Records records_;
    Memory memory_;
    Dos dos_;
    Bios bios_;
    Mouse mouse_;
    std::map<uint8_t, Handler> handlers_;
    bool unknown_services_expected_ = false;
};

} // namespace model
