// The CPU core: libunicorn in 16-bit mode, with the hooks that make it a strict real-mode PC.
#include "model/cpu.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <stdexcept>

#include "dos_layout/dos_layout.h"
#include "model/hex.h"
#include "model/instruction_set.h"
#include "model/layout.h"

namespace model {

namespace {

constexpr uint8_t kPushf = 0x9C;
constexpr uint8_t kHlt = 0xF4;
constexpr uint8_t kIntImmediate = 0xCD;
constexpr uint8_t kInt3 = 0xCC;
constexpr uint8_t kInto = 0xCE;
constexpr uint8_t kPopSs = 0x17;
constexpr uint8_t kMovSegment = 0x8E; // MOV Sreg, r/m16; the ModR/M reg field 2 is SS
constexpr uint8_t kSsField = 2;
constexpr uint8_t kSti = 0xFB;
// An x86 instruction is at most 15 bytes long.
constexpr size_t kLongestInstruction = 15;
constexpr uint16_t kHighFlags = 0xF000;
constexpr uint32_t kSegmentBytes = 0x10000;
constexpr uint16_t kFrameBytes = 6; // IP, CS and FLAGS, as INT pushes them
// Stop address emulation never reaches: linear addresses end well below it.
constexpr uint64_t kNowhere = 0xFFFFFFFF;

// Unicorn register ids in the order of Registers' fields: the general registers whole, so that
// their upper halves travel too, then the word registers, CS before IP (IP is taken from CS).
constexpr std::array<int, 8> kGeneralIds = {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX,
                                            UC_X86_REG_EDX, UC_X86_REG_ESI, UC_X86_REG_EDI,
                                            UC_X86_REG_EBP, UC_X86_REG_ESP};
constexpr std::array<int, 8> kWordIds = {UC_X86_REG_DS, UC_X86_REG_ES,   UC_X86_REG_SS,
                                         UC_X86_REG_CS, UC_X86_REG_FS,   UC_X86_REG_GS,
                                         UC_X86_REG_IP, UC_X86_REG_FLAGS};
constexpr std::array<int, 6> kSegmentIds = {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES,
                                            UC_X86_REG_SS, UC_X86_REG_FS, UC_X86_REG_GS};

template <typename Regs> auto general_fields(Regs& regs) {
    return std::array{&regs.ax, &regs.bx, &regs.cx, &regs.dx,
                      &regs.si, &regs.di, &regs.bp, &regs.sp};
}

template <typename Regs> auto word_fields(Regs& regs) {
    return std::array{&regs.ds, &regs.es, &regs.ss, &regs.cs,
                      &regs.fs, &regs.gs, &regs.ip, &regs.flags};
}

uint32_t whole(const Registers& regs, size_t general) {
    return uint32_t(regs.upper[general]) << 16 | *general_fields(regs)[general];
}

// One run: the engine, the machine it serves and what the code hook keeps between instructions.
class Session {
public:
    explicit Session(Machine& machine) : machine_(machine) {
        check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "open the CPU");
        check(uc_mem_map_ptr(uc_, 0, kMemorySize, UC_PROT_ALL, machine.memory().data()),
              "map memory");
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
    void write_registers(const Registers& before, const Registers& after);
    uint16_t reg(int id);
    std::string here();
    void stop_if_done();
    void hang(const std::string& why);
    void correct_pushf();
    uint16_t stored_flags(uint16_t flags) const;

    void step(uint32_t address, uint32_t size);
    void take_interrupt(uint32_t number);
    void enter_handler(uint8_t number, const Registers& regs, uint16_t at,
                       bool frame_is_the_programs = true);
    bool timer_due(std::span<const uint8_t> instruction, uint8_t opcode);
    void interrupt_by_timer();
    void serve(uint8_t number, const Registers& regs);
    bool inside_a_segment(uint64_t address, int size);

    static void on_code(uc_engine*, uint64_t address, uint32_t size, void* self);
    static void on_interrupt(uc_engine*, uint32_t number, void* self);
    static uint32_t on_in(uc_engine*, uint32_t port, int size, void* self);
    static void on_out(uc_engine*, uint32_t, int, uint32_t, void*) {}
    static void on_access(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t,
                          void* self);
    static bool on_invalid(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t,
                           void* self);

    Machine& machine_;
    uc_engine* uc_ = nullptr;
    uint64_t executed_ = 0;
    uint32_t instruction_ = 0;             // linear address of the instruction under way
    bool waiting_ = false;                 // halted with interrupts on
    std::string hang_;                     // why the program can never go on
    std::optional<uint32_t> pushed_flags_; // linear address of the last PUSHF image
    bool interrupts_held_ = false;         // the last instruction loaded SS or was STI
    bool timer_returned_ = false;          // the last instruction was the timer handler's IRET
    bool timer_pending_ = false;           // the timer comes before the instruction under way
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
    for (size_t i = 0; i < kGeneralIds.size(); ++i) {
        uint32_t value = 0;
        uc_reg_read(uc_, kGeneralIds[i], &value);
        *general_fields(regs)[i] = uint16_t(value);
        regs.upper[i] = uint16_t(value >> 16);
    }
    const auto words = word_fields(regs);
    for (size_t i = 0; i < kWordIds.size(); ++i)
        *words[i] = reg(kWordIds[i]);
    return regs;
}

// Only what changed goes back: rewriting CS:IP would restart the translated block for nothing.
void Session::write_registers(const Registers& before, const Registers& after) {
    for (size_t i = 0; i < kGeneralIds.size(); ++i) {
        const uint32_t value = whole(after, i);
        if (value != whole(before, i)) uc_reg_write(uc_, kGeneralIds[i], &value);
    }
    const auto old_words = word_fields(before);
    const auto new_words = word_fields(after);
    for (size_t i = 0; i < kWordIds.size(); ++i)
        if (*old_words[i] != *new_words[i]) uc_reg_write(uc_, kWordIds[i], new_words[i]);
}

// The instruction under way, for messages from the hooks.
std::string Session::here() {
    const uint16_t cs = reg(UC_X86_REG_CS);
    return hex_far(cs, uint16_t(instruction_ - cs * 16u));
}

void Session::stop_if_done() {
    if (machine_.stopped() || !hang_.empty()) uc_emu_stop(uc_);
}

void Session::hang(const std::string& why) {
    hang_ = why + " at " + here();
    uc_emu_stop(uc_);
}

// An 8086 stores FLAGS bits 12-15 as ones, a 286 in real mode as zeros; programs tell the CPUs
// apart by exactly that.
uint16_t Session::stored_flags(uint16_t flags) const {
    switch (machine_.config().cpu) {
    case Cpu::k8086:
        return flags | kHighFlags;
    case Cpu::k286:
        return flags & uint16_t(~kHighFlags);
    default:
        return flags;
    }
}

// The image PUSHF left is fixed before the next instruction can read it.
void Session::correct_pushf() {
    if (!pushed_flags_) return;
    const uint32_t at = *pushed_flags_;
    pushed_flags_.reset();
    machine_.memory().write_word(at, stored_flags(machine_.memory().read_word(at)));
}

// Before each instruction: the instruction limit, HLT, and on the 8086 and 286 what they lack.
void Session::step(uint32_t address, uint32_t size) {
    instruction_ = address;
    correct_pushf();
    if (++executed_ > machine_.config().instruction_limit)
        return hang("still running after " + std::to_string(machine_.config().instruction_limit) +
                    " instructions");
    const Cpu cpu = machine_.config().cpu;
    std::array<uint8_t, kLongestInstruction> bytes{};
    const size_t length = std::min<size_t>(size, bytes.size());
    for (size_t i = 0; i < length; ++i)
        bytes[i] = machine_.memory().read_byte(uint32_t(address + i));
    const std::span<const uint8_t> instruction(bytes.data(), length);
    if (const auto lacked = lacked_by(cpu, instruction))
        return machine_.fault(*lacked + ", at " + here());
    const size_t opcode_at = opcode_offset(instruction);
    const uint8_t opcode = machine_.memory().read_byte(uint32_t(address + opcode_at));
    if (timer_due(instruction.subspan(opcode_at), opcode)) {
        // The frame is pushed between two runs of the engine: a change of CS:IP from inside
        // the hook would not keep the engine from running the instruction under way.
        timer_pending_ = true;
        uc_emu_stop(uc_);
        return;
    }
    if (opcode == kHlt) {
        // Halted with interrupts on, the CPU goes on after the next interrupt; with them off,
        // never.
        if ((reg(UC_X86_REG_FLAGS) & dos_layout::kInterruptFlag) == 0)
            return hang("HLT with interrupts off");
        waiting_ = true;
    }
    if (opcode == kPushf && cpu != Cpu::k386)
        pushed_flags_ = linear(reg(UC_X86_REG_SS), uint16_t(reg(UC_X86_REG_SP) - 2));
}

// Whether the timer interrupts before this instruction; notes what holds it off before the next.
// The instruction the handler returns to runs before the timer comes again.
bool Session::timer_due(std::span<const uint8_t> instruction, uint8_t opcode) {
    if (!machine_.config().timer_every_instruction) return false;
    const bool held = interrupts_held_ || timer_returned_;
    const bool due = !held && (reg(UC_X86_REG_FLAGS) & dos_layout::kInterruptFlag) != 0;
    if (due) return true;
    interrupts_held_ = opcode == kPopSs || opcode == kSti ||
                       (opcode == kMovSegment && instruction.size() > 1 &&
                        ((instruction[1] >> 3) & 7) == kSsField);
    timer_returned_ = instruction_ == linear(kBiosSegment, kTimerHandler);
    return false;
}

// The frame goes where SS:SP point, as the CPU pushes it; on the stack that EXEC returned with
// it is DOS's write, anywhere else the program's, as the program chose that stack.
void Session::interrupt_by_timer() {
    Registers regs = read_registers();
    regs.ip = uint16_t(instruction_ - regs.cs * 16u);
    const bool on_dos_stack =
        regs.ss == kExecReturnStackSegment && regs.sp <= kExecReturnStackPointer &&
        regs.sp >= kExecReturnStackPointer - kExecReturnStackBytes + kFrameBytes;
    enter_handler(dos_layout::kTimerInterrupt, regs, regs.ip, !on_dos_stack);
}

void Session::on_code(uc_engine*, uint64_t address, uint32_t size, void* self) {
    auto& session = *static_cast<Session*>(self);
    session.step(uint32_t(address), size);
    session.stop_if_done();
}

// INT n jumps through vector n as the CPU does, unless it is the INT n at service n's entry:
// that one is the call of the model's service.
void Session::take_interrupt(uint32_t number) {
    const Registers regs = read_registers();
    const auto byte_before = [&](uint16_t back) {
        return machine_.memory().read_byte(linear(regs.cs, uint16_t(regs.ip - back)));
    };
    // CPU exceptions arrive here too, with IP still on the faulting instruction.
    uint16_t length = 0;
    if (byte_before(2) == kIntImmediate && byte_before(1) == number)
        length = 2;
    else if ((number == 3 && byte_before(1) == kInt3) || (number == 4 && byte_before(1) == kInto))
        length = 1;
    if (length == 0)
        return machine_.fault("CPU exception " + hex(number, 2) + "h at " +
                              hex_far(regs.cs, regs.ip));
    const uint16_t at = uint16_t(regs.ip - length);
    if (machine_.is_service_entry(uint8_t(number), {regs.cs, at}))
        serve(uint8_t(number), regs);
    else
        enter_handler(uint8_t(number), regs, at);
}

void Session::enter_handler(uint8_t number, const Registers& regs, uint16_t at,
                            bool frame_is_the_programs) {
    const dos_layout::FarAddress target = machine_.memory().vector(number);
    if (target == dos_layout::FarAddress{0, 0})
        return machine_.fault("INT " + hex(number, 2) + "h through vector 0000:0000 at " +
                              hex_far(regs.cs, at));
    Registers handler = regs;
    handler.sp = uint16_t(regs.sp - kFrameBytes);
    // The pushes leave IP lowest, then CS, then FLAGS; each word a write of the program's.
    const uint16_t frame[] = {regs.ip, regs.cs, stored_flags(regs.flags)};
    for (uint16_t i = 0; i < std::size(frame); ++i) {
        const uint32_t address = linear(regs.ss, uint16_t(handler.sp + 2 * i));
        if (frame_is_the_programs) machine_.memory().note_program_write(address, 2);
        machine_.memory().write_word(address, frame[i]);
    }
    handler.flags &= uint16_t(~(dos_layout::kInterruptFlag | dos_layout::kTrapFlag));
    handler.cs = target.segment;
    handler.ip = target.offset;
    write_registers(regs, handler);
}

// The stack holds the return address and FLAGS of the call of the entry (an INT, or a handler's
// PUSHF and far CALL when it chains): the service gets the caller's registers, and the caller
// gets the service's as IRET would return them, with the service's flags.
void Session::serve(uint8_t number, const Registers& regs) {
    const auto stacked = [&](uint16_t offset) {
        return machine_.memory().read_word(linear(regs.ss, uint16_t(regs.sp + offset)));
    };
    Registers caller = regs;
    caller.ip = stacked(0);
    caller.cs = stacked(2);
    caller.flags = stacked(4);
    caller.sp = uint16_t(regs.sp + kFrameBytes);
    // Nothing may unwind through the emulator's C frames; a service pointed past the end of
    // memory is the program's fault.
    try {
        machine_.serve_at_entry(number, caller);
    } catch (const std::out_of_range&) {
        return machine_.fault("INT " + hex(number, 2) +
                              "h given memory past the end, returning to " +
                              hex_far(caller.cs, caller.ip));
    }
    write_registers(regs, caller);
}

void Session::on_interrupt(uc_engine*, uint32_t number, void* self) {
    auto& session = *static_cast<Session*>(self);
    session.correct_pushf();
    session.take_interrupt(number);
    session.stop_if_done();
}

uint32_t Session::on_in(uc_engine*, uint32_t port, int size, void* self) {
    Machine& machine = static_cast<Session*>(self)->machine_;
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= uint32_t(machine.port_in(uint16_t(port + i))) << (8 * i);
    return value;
}

// A 386 in real mode faults on an offset past FFFFh; the hooks see only linear addresses, so an
// access counts as past the end when no segment register's 64 KB holds it whole.
bool Session::inside_a_segment(uint64_t address, int size) {
    for (const int id : kSegmentIds) {
        const uint32_t base = reg(id) * 16u;
        if (address >= base && address + uint64_t(size) <= base + kSegmentBytes) return true;
    }
    return false;
}

void Session::on_access(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t,
                        void* self) {
    auto& session = *static_cast<Session*>(self);
    const char* what = type == UC_MEM_WRITE ? "write" : "read";
    if (!session.inside_a_segment(address, size)) {
        session.machine_.fault(std::string(what) + " of " + std::to_string(size) + " bytes at " +
                               hex(uint32_t(address), 6) + ", past offset FFFFh, at " +
                               session.here());
        uc_emu_stop(session.uc_);
    }
    if (type == UC_MEM_WRITE)
        session.machine_.memory().note_program_write(uint32_t(address), uint32_t(size));
}

bool Session::on_invalid(uc_engine*, uc_mem_type type, uint64_t address, int size, int64_t,
                         void* self) {
    auto& session = *static_cast<Session*>(self);
    const char* what = type == UC_MEM_FETCH_UNMAPPED   ? "fetch from"
                       : type == UC_MEM_WRITE_UNMAPPED ? "write to"
                                                       : "read of";
    session.machine_.fault(std::string("invalid ") + what + " " + std::to_string(size) +
                           " bytes at " + hex(uint32_t(address), 6) + " at " + session.here());
    return false;
}

RunResult Session::run(const Registers& start) {
    add_hook(UC_HOOK_CODE, reinterpret_cast<void*>(on_code));
    add_hook(UC_HOOK_INTR, reinterpret_cast<void*>(on_interrupt));
    add_hook(UC_HOOK_INSN, reinterpret_cast<void*>(on_in), UC_X86_INS_IN);
    add_hook(UC_HOOK_INSN, reinterpret_cast<void*>(on_out), UC_X86_INS_OUT);
    // Reads are checked after the fact: libunicorn 2.0.1 runs a far RET wrongly in 16-bit mode
    // while a hook before reads is installed.
    add_hook(UC_HOOK_MEM_READ_AFTER | UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(on_access));
    add_hook(UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(on_invalid));

    write_registers(read_registers(), start);

    uc_err error = UC_ERR_OK;
    for (uint32_t at = linear(start.cs, start.ip);;
         at = linear(reg(UC_X86_REG_CS), reg(UC_X86_REG_IP))) {
        waiting_ = false;
        error = uc_emu_start(uc_, at, kNowhere, 0, 0);
        if (timer_pending_ && error == UC_ERR_OK && !machine_.stopped() && hang_.empty()) {
            timer_pending_ = false;
            interrupt_by_timer();
            continue;
        }
        // Without the timer the model raises no hardware interrupts: a HLT with interrupts on
        // ends as if one came.
        if (error != UC_ERR_OK || machine_.stopped() || !hang_.empty() || !waiting_) break;
    }
    correct_pushf();

    const Records& records = machine_.records();
    if (error != UC_ERR_OK)
        machine_.fault(std::string(uc_strerror(error)) + " at " +
                       hex_far(reg(UC_X86_REG_CS), reg(UC_X86_REG_IP)));
    if (!records.fault.empty()) return {Ending::kFault, 0, records.fault};
    if (records.ended_through_int20) return {Ending::kInt20, 0, {}};
    if (records.terminated) return {Ending::kExit, records.exit_status, {}};
    if (!hang_.empty()) return {Ending::kHang, 0, hang_};
    return {Ending::kFault, 0, "the CPU stopped for no reason the model knows at " + here()};
}

} // namespace

RunResult execute(Machine& machine, const Registers& start) {
    Session session(machine);
    return session.run(start);
}

} // namespace model
