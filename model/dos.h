// DOS: its state (drives, the arena's start, the processes it keeps) and the services behind
// int 20h and int 21h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/arena.h"
#include "model/config.h"
#include "model/memory.h"
#include "model/service.h"

namespace model {

class Machine;

class Dos {
public:
    Dos(const MachineConfig& config, Memory& memory, Records& records, Machine& machine);

    Memory& memory() { return memory_; }
    Records& records() { return records_; }

    // DOS 1 keeps no memory arena: no block headers, no list of lists, no environments.
    bool has_arena() const { return config_.dos_major >= 2; }
    uint16_t first_mcb() const { return first_mcb_; }
    void set_first_mcb(uint16_t segment);
    uint16_t memory_top() const; // first paragraph past conventional memory
    // The interpreter that started the program, its blocks laid out from the default first MCB.
    void lay_out();
    uint16_t parent_psp() const { return parent_psp_; }
    uint16_t parent_environment() const { return parent_environment_; } // 0 on DOS 1
    // The paragraphs the interpreter gives its environment: its variables, and at least the room
    // the configuration asks it to keep.
    uint16_t environment_paragraphs() const;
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
    // Whether [address, address + size) is the running program's: its block, and its parent's
    // environment when the configuration lets it edit that.
    bool owns(uint32_t address, uint32_t size) const;

    uint16_t version() const; // AX as function 30h leaves it
    std::optional<uint16_t> write(uint16_t handle, const uint8_t* bytes, uint16_t count);
    void display_string(std::string_view text);
    void terminate(uint8_t status);
    void terminate_through_int20(const Registers& regs);
    uint8_t current_drive() const { return current_drive_; }
    uint8_t select_disk(uint8_t drive); // returns the number of drive letters
    bool drive_valid(uint8_t drive) const;
    // Function 44h, AL = 0Eh, for `drive` (0 = current, 1 = A:): AL, or nothing for a drive it
    // does not know.
    std::optional<uint8_t> logical_drive_map(uint8_t drive) const;
    std::optional<std::string> current_directory(uint8_t drive) const; // 0 = current, 1 = A:
    ResizeAnswer resize_block(uint16_t segment, uint16_t paragraphs);
    // Records what EXEC was asked for and runs the test's child, unless the configuration makes
    // EXEC fail; the DOS error code, 0 when the child ran.
    uint16_t load_and_execute(const ExecRequest& request);

    // Its rows (dos_services.cpp): the calls it answers, each with its handler (model/service.h).
    static std::span<const Service<Dos>> services();

private:
    uint16_t lay_out_arena(uint16_t interpreter_top);

    const MachineConfig& config_;
    Memory& memory_;
    Records& records_;
    // EXEC alone needs the machine: the child it starts is a program of the whole PC, so the
    // test's child is given all of it.
    Machine& machine_;
    uint16_t first_mcb_ = 0;
    uint16_t parent_psp_ = 0;
    uint16_t parent_environment_ = 0;
    uint16_t interpreter_end_ = 0;
    uint16_t parent_environment_paragraphs_ = 0; // as the last resize request left it
    uint16_t program_psp_ = 0;
    uint8_t current_drive_ = 0;
};

} // namespace model
