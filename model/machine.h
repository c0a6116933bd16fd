// The modelled PC: its memory, its configuration and what the running program did to it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

enum class VideoCard {
    kMda,
    kHgc,
    kCga,
    kEgaColor,
    kEgaMono,
    kEgaEnhanced,
    kVgaColor,
    kVgaMono,
    kMcga
};
enum class Cpu { k8086, k286, k386 };

// Where the DOSes we measured differ, each behaviour is a switch of its own; the defaults are
// what DOSBox does.
enum class ComStack {
    kSegmentTop, // DOSBox: SP = FFFEh whatever the size of the block
    kBlockTop,   // MS-DOS: SP at the top of a block smaller than 64 KB
};
enum class ResizeOwner {
    kCaller, // DOSBox: function 4Ah makes the calling process the block's owner
    kKept,   // MS-DOS: the owner stays as it was
};

class Machine;

// A service as a program calls it: its interrupt and AH on entry.
struct ServiceId {
    uint8_t number;
    uint8_t function;

    bool operator==(const ServiceId&) const = default;
};

// What a program handed DOS function 4Bh (load and execute).
struct ExecRequest {
    std::string path;       // the bytes before its NUL
    uint16_t environment;   // the parameter block's segment; 0 asks for a copy of the caller's
    std::string tail;       // the length byte, the text and the byte after it
    std::string fcb1, fcb2; // the 16 bytes at each file control block pointer
};

struct MachineConfig {
    VideoCard video = VideoCard::kVgaColor;
    bool mouse = true;
    bool mouse_vector_null = false; // no mouse driver ever touched vector 33h
    uint16_t memory_kb = 640;
    uint8_t dos_major = 5;
    uint8_t dos_minor = 0;
    Cpu cpu = Cpu::k386;
    ComStack com_stack = ComStack::kSegmentTop;
    ResizeOwner resize_owner = ResizeOwner::kCaller;
    std::vector<std::string> environment = {"COMSPEC=C:\\COMMAND.COM"}; // NAME=value, verbatim
    uint16_t parent_environment_bytes = 256; // room the interpreter keeps for its variables
    // The program may edit its parent's environment block, as DIRMARK does: up to the block's
    // size after the last resize request (at most FFF0h bytes) and the owner word of its header.
    bool writes_parent_environment = false;
    std::string program_path = "C:\\PROGRAM.COM";
    uint8_t current_drive = 2; // 0 = A:
    uint8_t drive_letters = 5;
    std::vector<uint8_t> valid_drives = {0, 2};
    std::map<uint8_t, std::string> directories; // drive -> path without leading backslash
    std::vector<uint16_t> failing_handles;
    uint16_t exec_error = 0; // the DOS error code function 4Bh answers with; 0 runs the child
    // The child function 4Bh runs, for tests; it sees the machine and the request.
    std::function<void(Machine&, const ExecRequest&)> exec_child;
    uint64_t instruction_limit = 200'000'000;
    // The worst DOS (model/contract.h): on return, every built-in DOS, BIOS and mouse service
    // changes these of what the register contract lets it change besides its answers;
    // kEveryChange for all of it. Optionally in one service only, for the tests of its call.
    uint32_t contract_changes = 0;
    std::optional<ServiceId> contract_changes_only_in;
};

// The program's registers as an interrupt handler sees them; carry is bit 0 of flags. A 386
// program also has FS, GS and the upper halves of its 32-bit registers, which a handler may
// change as well.
struct Registers {
    uint16_t ax, bx, cx, dx, si, di, bp, sp, ds, es, ss, cs, ip, flags;
    uint16_t fs, gs;
    uint16_t upper[8]; // bits 16-31 of EAX, EBX, ECX, EDX, ESI, EDI, EBP, ESP
};

// The FLAGS bits the model reads or sets.
constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kTrapFlag = 0x0100;
constexpr uint16_t kInterruptFlag = 0x0200;
constexpr uint16_t kDirectionFlag = 0x0400;

struct MemoryRange {
    uint32_t address;
    uint32_t size;
};

struct ResizeRequest {
    uint16_t segment;
    uint16_t paragraphs;
    bool granted;
};

struct ServiceCall {
    uint8_t number;
    uint16_t ax;
};

struct FarPointer {
    uint16_t segment;
    uint16_t offset;

    bool operator==(const FarPointer&) const = default;
};

// What DOS answers to a resize: error 0 on success, otherwise the DOS error code and the largest
// size the block could have had.
struct ResizeAnswer {
    uint16_t error;
    uint16_t largest;
};

struct DisplayCombination {
    uint8_t active;
    uint8_t alternate;
};

struct EgaInformation {
    uint8_t mono;     // BH
    uint8_t memory;   // BL
    uint8_t features; // CH
    uint8_t switches; // CL
};

// Everything a run leaves behind for the caller to check.
struct Records {
    std::map<uint16_t, std::string> output;
    bool terminated = false;
    uint8_t exit_status = 0;
    bool ended_through_int20 = false;
    std::string fault; // empty unless the run faulted
    unsigned mouse_resets = 0;
    std::vector<uint8_t> selected_disks;
    std::vector<ResizeRequest> resize_requests;
    std::vector<ServiceCall> unknown_services; // each also ends the run, unless expected
    std::vector<MemoryRange> stray_writes;
    std::vector<ExecRequest> exec_requests;
    Registers exit_registers{}; // as the program called function 4Ch
};

constexpr uint32_t kMemorySize = 0x110000; // 1 MiB plus the area reachable above it in real mode

constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset;
}

class Machine {
public:
    using Handler = std::function<void(Registers&)>;

    explicit Machine(MachineConfig config = {});

    const MachineConfig& config() const { return config_; }
    Records& records() { return records_; }
    const Records& records() const { return records_; }
    const std::string& output(uint16_t handle) const;

    uint8_t* memory() { return memory_.data(); }
    uint8_t read_byte(uint32_t address) const { return memory_.at(address); }
    uint16_t read_word(uint32_t address) const;
    void write_byte(uint32_t address, uint8_t value) { memory_.at(address) = value; }
    void write_word(uint32_t address, uint16_t value);
    void write_bytes(uint32_t address, std::string_view bytes);
    std::string read_bytes(uint32_t address, uint32_t count) const;

    // DOS 1 keeps no memory arena: no block headers, no list of lists, no environments.
    bool has_arena() const { return config_.dos_major >= 2; }
    uint16_t first_mcb() const { return first_mcb_; }
    void set_first_mcb(uint16_t segment);
    uint16_t memory_top() const; // first paragraph past conventional memory
    uint16_t parent_psp() const { return parent_psp_; }
    uint16_t parent_environment() const { return parent_environment_; } // 0 on DOS 1
    // The first paragraph past the interpreter's blocks: where DOS 1 loads a program.
    uint16_t interpreter_end() const { return interpreter_end_; }
    uint16_t program_psp() const { return program_psp_; }
    // The size of the running program's block in paragraphs, its process header included.
    uint16_t program_paragraphs() const;
    // Makes the block at `psp` the command interpreter's, with its environment block at
    // `environment` (0 for none), and writes its process header.
    void set_parent(uint16_t psp, uint16_t environment);
    // Makes the block at `psp` the running program's and writes its process header.
    void set_program(uint16_t psp, uint16_t environment);

    // Writes the program may make besides those into its own block, as [begin, end).
    void allow_writes(uint32_t begin, uint32_t end) { allowed_.push_back({begin, end - begin}); }
    // Called for every write the program's code makes; keeps those outside its memory.
    void note_program_write(uint32_t address, uint32_t size);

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
    uint8_t port_in(uint16_t port);

    void fault(std::string message);
    bool stopped() const { return records_.terminated || !records_.fault.empty(); }

    FarPointer vector(uint8_t number) const;
    void set_vector(uint8_t number, FarPointer target);

    // DOS, written once; the int 21h decoder calls these.
    uint16_t version() const; // AX as function 30h leaves it
    std::optional<uint16_t> write(uint16_t handle, const uint8_t* bytes, uint16_t count);
    void display_string(std::string_view text);
    void terminate(uint8_t status);
    void terminate_through_int20(const Registers& regs);
    uint8_t current_drive() const { return current_drive_; }
    uint8_t select_disk(uint8_t drive); // returns the number of drive letters
    bool drive_valid(uint8_t drive) const;
    std::optional<std::string> current_directory(uint8_t drive) const; // 0 = current, 1 = A:
    ResizeAnswer resize_block(uint16_t segment, uint16_t paragraphs);

    // BIOS and mouse driver.
    uint16_t memory_size_kb() const { return config_.memory_kb; }
    uint16_t equipment() const;
    std::optional<DisplayCombination> display_combination() const;
    std::optional<EgaInformation> ega_information() const;
    std::optional<uint16_t> mouse_reset(); // button count, or nothing without a driver

private:
    void provide(uint8_t number, Registers& regs); // the built-in service `number`
    bool dos_has(uint8_t function) const;          // whether the configured DOS version knows it
    void dos_service(Registers& regs);
    void video_service(Registers& regs);
    void mouse_service(Registers& regs);
    void unknown(uint8_t number, const Registers& regs);
    bool program_may_write(uint32_t address, uint32_t size) const;
    void lay_out();
    uint16_t lay_out_arena(uint16_t interpreter_top);

    MachineConfig config_;
    std::vector<uint8_t> memory_;
    Records records_;
    std::map<uint8_t, Handler> handlers_;
    bool unknown_services_expected_ = false;
    std::vector<MemoryRange> allowed_;
    uint16_t first_mcb_ = 0;
    uint16_t parent_psp_ = 0;
    uint16_t parent_environment_ = 0;
    uint16_t interpreter_end_ = 0;
    uint16_t parent_environment_paragraphs_ = 0; // as the last resize request left it
    uint16_t program_psp_ = 0;
    uint8_t current_drive_ = 0;
    unsigned status_reads_ = 0;
};

} // namespace model
