// The modelled PC: its devices (memory, DOS, BIOS, mouse driver) tied together, its
// configuration, the interrupt vectors and what the running program did to it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dos_layout/dos_layout.h"
#include "model/arena.h"
#include "model/bios.h"
#include "model/config.h"
#include "model/contract.h"
#include "model/dos.h"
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
    void issue_without_cpu(uint8_t number, Registers& regs);
    // Service `number` (the test's handler or the built-in one), as the CPU core reaches it
    // through its entry; the worst DOS's changes applied on return.
    void serve_at_entry(uint8_t number, Registers& regs);
    // Where vector `number` points until a program changes it.
    static dos_layout::FarAddress service_entry(uint8_t number);
    // What the register contract lets the worst DOS do on return from `service`: the terms of
    // its row, or nullptr when the model lacks it.
    static const ContractTerms* contract_terms(ServiceId service);
    // Whether `at` is where the CPU core takes INT `number` as the call of the model's service:
    // its entry, or the mouse driver's handler at offset 0000h of its segment.
    bool is_service_entry(uint8_t number, dos_layout::FarAddress at) const;
    uint8_t port_in(uint16_t port) { return bios_.port_in(port); }

    void fault(std::string message) { records_.note_fault(std::move(message)); }
    bool stopped() const { return records_.terminated || !records_.fault.empty(); }

private:
    // The built-in service `number`: the terms of the row that answered, or nullptr.
    const ContractTerms* built_in_service(uint8_t number, Registers& regs);
    void unknown(uint8_t number, const Registers& regs);
    // The device of that type.
    template <class Device> Device& device();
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
