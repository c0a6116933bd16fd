// Memory arenas around the command interpreter that started the program: where its environment
// lies, what lies between, where the chain ends or breaks, and what its process header names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/arena.h"
#include "model/machine.h"

namespace model {

// Whose a block of a layout is.
enum class Role : uint8_t {
    kInterpreter,      // the interpreter's own block, with its process header
    kEnvironment,      // owned by the interpreter, holding the configured variables
    kInterpreterOwned, // another block of the interpreter's
    kOther,            // a block of another process
    kFree,
};

// The process that owns the blocks of Role::kOther.
constexpr uint16_t kOtherOwner = 0x0ABC;
// An owner word that follows from the block's role.
constexpr uint16_t kRoleOwner = 0xFFFF;

struct LaidBlock {
    Role role;
    uint16_t paragraphs;
    char signature = kMiddleBlock;
    uint16_t owner = kRoleOwner; // another owner word, for headers that lie about their block
    std::string bytes = {};      // the block's first bytes, when its role does not fill it
};

// What the interpreter's process header names as its environment (the word at offset 2Ch).
enum class Named : uint8_t {
    kEnvironment, // its Role::kEnvironment block
    kNothing,     // 0, as a DOS 2 primary interpreter leaves it
    kOther,       // the first block of Role::kOther
};

// Writes the blocks from the machine's first MCB exactly as given (so sizes may wrap and
// signatures may be broken), makes the kInterpreter block the parent process and the kEnvironment
// block its environment, filled with the configured variables, and calls `load`, which loads the
// program into the first free block: the other free blocks are free only once it has returned,
// since DOS gives a program the largest block there is. Returns each block's MCB segment.
std::vector<uint16_t> lay_out_parent(Machine& machine, const std::vector<LaidBlock>& blocks,
                                     const std::function<void()>& load,
                                     Named named = Named::kEnvironment);

// Where the interpreters we measured keep their environment, and two arenas that a program
// looking for it must not be misled by.
enum class Interpreter : uint8_t {
    kEnvironmentAbove, // DOSBox's own shell, a FreeCOM started by a program: right above its block
    kEnvironmentBelow, // a second DOSBox shell, DOSBox-X's shells: below its block
    kFreeCom,          // FreeCOM booted with /MSG: its messages' block, the free memory, then its
                       // environment as the last block of the arena
    kDos2,             // a DOS 2 primary interpreter: the field is 0, the environment right above
    kNamesOther,       // the field names a block of another process; the environment lies above
    kNoList,           // FreeCOM's blocks with the field 0: the first block above that the
                       // interpreter owns holds its messages, no list of variables
};

// The bytes of FreeCOM's messages' block, as its first bytes look: counted texts and NULs.
extern const std::string kMessageBytes;

struct InterpreterArena {
    std::vector<LaidBlock> blocks;
    Named named;
};

// The arena of `interpreter` from the machine's first MCB to the top of its memory, with the
// program's free block where DOS would start it and the environment as large as the machine's
// own interpreter keeps it.
InterpreterArena interpreter_arena(const Machine& machine, Interpreter interpreter);

} // namespace model
