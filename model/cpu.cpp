#include "model/cpu.h"

#include <unicorn/unicorn.h>

#include <array>
#include <optional>
#include <stdexcept>

#include "model/hex.h"

namespace model {

namespace {

constexpr uint8_t kPushf = 0x9C;
constexpr uint8_t kIntImmediate = 0xCD;
constexpr uint8_t kInt3 = 0xCC;
constexpr uint8_t kInto = 0xCE;
constexpr uint16_t kHighFlags = 0xF000;
// Stop address emulation never reaches: linear addresses end well below it.
constexpr uint64_t kNowhere = 0xFFFFFFFF;

// Unicorn register ids in the order of Registers' fields.
constexpr std::array<int, 14> kRegisterIds = {
    UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CX, UC_X86_REG_DX,   UC_X86_REG_SI,
    UC_X86_REG_DI, UC_X86_REG_BP, UC_X86_REG_SP, UC_X86_REG_DS,   UC_X86_REG_ES,
    UC_X86_REG_SS, UC_X86_REG_CS, UC_X86_REG_IP, UC_X86_REG_FLAGS};

std::array<uint16_t*, 14> fields(Registers& regs) {
    return {&regs.ax, &regs.bx, &regs.cx, &regs.dx, &regs.si, &regs.di, &regs.bp,
            &regs.sp, &regs.ds, &regs.es, &regs.ss, &regs.cs, &regs.ip, &regs.flags};
}

// One run: the engine, the machine it serves and the PUSHF image still to be corrected.
class Session {
public:
    explicit Session(Machine& machine) : machine_(machine) {
        check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "open the CPU");
        check(uc_mem_map_ptr(uc_, 0, kMemorySize, UC_PROT_ALL, machine.memory()), "map memory");
    }
    ~Session() { uc_close(uc_); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    RunResult run(const Registers& start);

private:
    static void check(uc_err error, const char* what) {
        if (error != UC_ERR_OK)
            throw std::runtime_error(std::string("cannot ") + what + ": " + uc_strerror(error));
    }
    void add_hook(int type, void* callback, uint32_t instruction = 0);

    Registers read_registers();
    void write_registers(const Registers& before, Registers& after);
    uint16_t reg(int id);
    void stop_if_done();
    void correct_pushf();

    static void on_interrupt(uc_engine*, uint32_t number, void* self);
    static uint32_t on_in(uc_engine*, uint32_t port, int size, void* self);
    static void on_out(uc_engine*, uint32_t, int, uint32_t, void*) {}
    static void on_write(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t, void* self);
    static bool on_invalid(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t,
                           void* self);
    static void on_code(uc_engine*, uint64_t address, uint32_t, void* self);

    Machine& machine_;
    uc_engine* uc_ = nullptr;
    std::optional<uint32_t> pushed_flags_; // linear address of the last PUSHF image
};

void Session::add_hook(int type, void* callback, uint32_t instruction) {
    uc_hook hook;
    const uc_err error = type == UC_HOOK_INSN
                             ? uc_hook_add(uc_, &hook, type, callback, this, 1, 0, instruction)
                             : uc_hook_add(uc_, &hook, type, callback, this, 1, 0);
    check(error, "install a CPU hook");
}

uint16_t Session::reg(int id) {
    uint16_t value = 0;
    uc_reg_read(uc_, id, &value);
    return value;
}

Registers Session::read_registers() {
    Registers regs{};
    const auto slots = fields(regs);
    for (size_t i = 0; i < kRegisterIds.size(); ++i)
        *slots[i] = reg(kRegisterIds[i]);
    return regs;
}

// Only what changed goes back: rewriting CS:IP would restart the translated block for nothing.
void Session::write_registers(const Registers& before, Registers& after) {
    Registers old = before;
    const auto old_slots = fields(old);
    const auto new_slots = fields(after);
    for (size_t i = 0; i < kRegisterIds.size(); ++i)
        if (*old_slots[i] != *new_slots[i]) uc_reg_write(uc_, kRegisterIds[i], new_slots[i]);
}

void Session::stop_if_done() {
    if (machine_.stopped()) uc_emu_stop(uc_);
}

// An 8086 stores FLAGS bits 12-15 as ones, a 286 in real mode as zeros; programs tell the CPUs
// apart by exactly that, so the image PUSHF left is fixed before the next instruction reads it.
void Session::correct_pushf() {
    if (!pushed_flags_) return;
    const uint32_t at = *pushed_flags_;
    pushed_flags_.reset();
    const uint16_t image = machine_.read_word(at);
    machine_.write_word(at, machine_.config().cpu == Cpu::k8086 ? image | kHighFlags
                                                                : image & uint16_t(~kHighFlags));
}

void Session::on_code(uc_engine*, uint64_t address, uint32_t, void* self) {
    auto& session = *static_cast<Session*>(self);
    session.correct_pushf();
    if (address < kMemorySize && session.machine_.read_byte(uint32_t(address)) == kPushf) {
        const uint16_t sp = uint16_t(session.reg(UC_X86_REG_SP) - 2);
        session.pushed_flags_ = linear(session.reg(UC_X86_REG_SS), sp);
    }
}

void Session::on_interrupt(uc_engine*, uint32_t number, void* self) {
    auto& session = *static_cast<Session*>(self);
    Machine& machine = session.machine_;
    session.correct_pushf();
    const Registers before = session.read_registers();
    const auto byte_before = [&](uint16_t back) {
        return machine.read_byte(linear(before.cs, uint16_t(before.ip - back)));
    };
    // CPU exceptions arrive here too, with IP still on the faulting instruction.
    const bool instruction = (byte_before(2) == kIntImmediate && byte_before(1) == number) ||
                             (number == 3 && byte_before(1) == kInt3) ||
                             (number == 4 && byte_before(1) == kInto);
    if (!instruction) {
        machine.fault("CPU exception " + hex(number, 2) + "h at " + hex(before.cs, 4) + ":" +
                      hex(before.ip, 4));
    } else {
        Registers after = before;
        // Nothing may unwind through the emulator's C frames; a service pointed past the end of
        // memory is the program's fault.
        try {
            machine.interrupt(uint8_t(number), after);
            session.write_registers(before, after);
        } catch (const std::out_of_range&) {
            machine.fault("INT " + hex(number, 2) + "h at " + hex(before.cs, 4) + ":" +
                          hex(before.ip, 4) + " given memory past the end");
        }
    }
    session.stop_if_done();
}

uint32_t Session::on_in(uc_engine*, uint32_t port, int size, void* self) {
    Machine& machine = static_cast<Session*>(self)->machine_;
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= uint32_t(machine.port_in(uint16_t(port + i))) << (8 * i);
    return value;
}

void Session::on_write(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t, void* self) {
    static_cast<Session*>(self)->machine_.note_program_write(uint32_t(address), uint32_t(size));
}

bool Session::on_invalid(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t,
                         void* self) {
    const char* what = type == UC_MEM_FETCH_UNMAPPED   ? "fetch from"
                       : type == UC_MEM_WRITE_UNMAPPED ? "write to"
                                                       : "read of";
    static_cast<Session*>(self)->machine_.fault(std::string("invalid ") + what + " " +
                                                std::to_string(size) + " bytes at " +
                                                hex(uint32_t(address), 6));
    return false;
}

RunResult Session::run(const Registers& start) {
    add_hook(UC_HOOK_INTR, reinterpret_cast<void*>(on_interrupt));
    add_hook(UC_HOOK_INSN, reinterpret_cast<void*>(on_in), UC_X86_INS_IN);
    add_hook(UC_HOOK_INSN, reinterpret_cast<void*>(on_out), UC_X86_INS_OUT);
    add_hook(UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(on_write));
    add_hook(UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(on_invalid));
    if (machine_.config().cpu != Cpu::k386)
        add_hook(UC_HOOK_CODE, reinterpret_cast<void*>(on_code));

    // CS first: in 16-bit mode the start address is taken as linear and IP derived from CS.
    Registers initial = start;
    const auto slots = fields(initial);
    for (size_t i = 0; i < kRegisterIds.size(); ++i)
        if (kRegisterIds[i] != UC_X86_REG_IP) uc_reg_write(uc_, kRegisterIds[i], slots[i]);
    const uc_err error = uc_emu_start(uc_, linear(start.cs, start.ip), kNowhere, 0,
                                      machine_.config().instruction_limit);
    correct_pushf();

    const Records& records = machine_.records();
    if (error != UC_ERR_OK)
        machine_.fault(std::string(uc_strerror(error)) + " at " + hex(reg(UC_X86_REG_CS), 4) + ":" +
                       hex(reg(UC_X86_REG_IP), 4));
    if (!records.fault.empty()) return {Ending::kFault, 0, records.fault};
    if (records.ended_through_int20) return {Ending::kInt20, 0, {}};
    if (records.terminated) return {Ending::kExit, records.exit_status, {}};
    return {Ending::kHang, 0,
            "still running after " + std::to_string(machine_.config().instruction_limit) +
                " instructions at " + hex(reg(UC_X86_REG_CS), 4) + ":" +
                hex(reg(UC_X86_REG_IP), 4)};
}

} // namespace

RunResult execute(Machine& machine, const Registers& start) {
    Session session(machine);
    return session.run(start);
}

} // namespace model
