// Memory arenas around the command interpreter that started the program: where its environment
// lies, what lies between, where the chain ends or breaks.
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
};

// Writes the blocks from the machine's first MCB exactly as given (so sizes may wrap and
// signatures may be broken), makes the kInterpreter block the parent process and the kEnvironment
// block its environment, filled with the configured variables, and calls `load`, which loads the
// program into the first free block: the other free blocks are free only once it has returned,
// since DOS gives a program the largest block there is. Returns each block's MCB segment.
std::vector<uint16_t> lay_out_parent(Machine& machine, const std::vector<LaidBlock>& blocks,
                                     const std::function<void()>& load);

} // namespace model
