// Memory arenas around the command interpreter that started the program: where its environment
// lies, what lies between, where the chain ends or breaks, and what its process header names.
#include "tests/parent_layout/parent_layout.h"

#include <stdexcept>

#include "dos_layout/dos_layout.h"
#include "model/environment.h"
#include "model/layout.h"

namespace model {

using dos_layout::ProgramSegmentPrefix;

namespace {
// Holds the free blocks other than the program's while it loads.
constexpr uint16_t kHeldOwner = 0x0FED;
// FreeCOM's messages' block is 1,506 paragraphs; a smaller one shows the same.
constexpr uint16_t kMessageParagraphs = 0x40;
// A block of another process that holds a list of variables, as a wrong find would want it.
constexpr uint16_t kOtherParagraphs = 0x10;
// The length is given because the text holds NULs: seven characters, the NUL that ends the
// variable and the one that ends the list make 9. Without it the string would stop at the first
// NUL.
const std::string kOtherBytes("OTHER=1\0\0", 9);
} // namespace

// The literal is split after \x00 because a hex escape takes every hex digit that follows, and
// "Bad" is three of them.
const std::string kMessageBytes("\x0D\x00"
                                "Bad command or filename\x00\x00\x12\x00"
                                "Insert disk\x00\x00",
                                42);

// Segments are worked out for all blocks before any header is written, since an owner word needs
// the interpreter's segment and the interpreter may lie above blocks it owns.
std::vector<uint16_t> lay_out_parent(Machine& machine, const std::vector<LaidBlock>& blocks,
                                     const std::function<void()>& load, Named named) {
    std::vector<uint16_t> headers;
    uint16_t header = machine.dos().first_mcb();
    for (const LaidBlock& block : blocks) {
        headers.push_back(header);
        // One paragraph more for the MCB itself: a header at 1000h with 40h paragraphs puts the
        // next at 1041h. The sum wraps at 16 bits.
        header = uint16_t(header + block.paragraphs + 1);
    }
    // The first block of the role counts; its segment is one above its MCB, and 0 means the layout
    // has none.
    const auto segment_of = [&](Role role) -> uint16_t {
        for (size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].role == role) return uint16_t(headers[i] + 1);
        return 0;
    };
    const uint16_t interpreter = segment_of(Role::kInterpreter);
    const uint16_t environment = segment_of(Role::kEnvironment);
    const uint16_t program_space = segment_of(Role::kFree);
    const auto write = [&](size_t i, uint16_t free_owner) {
        const LaidBlock& block = blocks[i];
        // An owner word given in the layout wins over the role, even for a free block, which
        // `free_owner` then does not touch.
        const uint16_t owner = block.owner != kRoleOwner    ? block.owner
                               : block.role == Role::kFree  ? free_owner
                               : block.role == Role::kOther ? kOtherOwner
                                                            : interpreter;
        write_block(machine.memory(), headers[i], {block.signature, owner, block.paragraphs, {}});
    };

    for (size_t i = 0; i < blocks.size(); ++i) {
        write(i, headers[i] + 1 == program_space ? kFreeOwner : kHeldOwner);
        machine.memory().write_bytes(linear(uint16_t(headers[i] + 1), 0), blocks[i].bytes);
    }
    machine.dos().set_parent(interpreter, environment);
    if (environment != 0) {
        const std::string variables = environment_bytes(machine.config().environment, {}, 0);
        // The room is read back from the MCB just written: 10h paragraphs take 256 bytes, NULs
        // included.
        if (variables.size() >
            read_block(machine.memory(), uint16_t(environment - 1)).paragraphs * 16u)
            throw std::invalid_argument("the variables do not fit the environment block");
        machine.memory().write_bytes(linear(environment, 0), variables);
    }
    // Must follow set_parent, so that this value is the one the program finds. Named::kOther
    // without such a block gives 0, like kNothing.
    if (named != Named::kEnvironment) {
        const uint16_t field = named == Named::kOther ? segment_of(Role::kOther) : 0;
        machine.memory().write_field(interpreter, ProgramSegmentPrefix::kEnvironmentSegment, field);
    }
    load();
    // The program's own block is left out: rewriting its header would undo what the load made of
    // it.
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].role == Role::kFree && headers[i] + 1 != program_space) write(i, kFreeOwner);
    return headers;
}

InterpreterArena interpreter_arena(const Machine& machine, Interpreter interpreter) {
    const LaidBlock shell{Role::kInterpreter, kInterpreterParagraphs};
    const LaidBlock environment{Role::kEnvironment, machine.dos().environment_paragraphs()};
    const LaidBlock messages{Role::kInterpreterOwned, kMessageParagraphs, kMiddleBlock, kRoleOwner,
                             kMessageBytes};
    const LaidBlock other{Role::kOther, kOtherParagraphs, kMiddleBlock, kRoleOwner, kOtherBytes};
    // The size stays 0 until the other blocks are summed up below.
    const LaidBlock space{Role::kFree, 0};
    InterpreterArena arena;
    switch (interpreter) {
    case Interpreter::kEnvironmentAbove:
        arena = {{shell, environment, space}, Named::kEnvironment};
        break;
    case Interpreter::kEnvironmentBelow:
        arena = {{environment, shell, space}, Named::kEnvironment};
        break;
    case Interpreter::kFreeCom:
        arena = {{shell, messages, space, environment}, Named::kEnvironment};
        break;
    case Interpreter::kDos2:
        arena = {{shell, environment, space}, Named::kNothing};
        break;
    case Interpreter::kNamesOther:
        arena = {{shell, other, environment, space}, Named::kOther};
        break;
    case Interpreter::kNoList:
        arena = {{shell, messages, space, environment}, Named::kNothing};
        break;
    }
    // The free block takes what the others leave up to the top of memory, the last block ends
    // the arena.
    uint32_t used = 0;
    // Each block's MCB counts too, the free block's included.
    for (const LaidBlock& block : arena.blocks)
        used += block.paragraphs + 1u;
    const uint32_t paragraphs = uint32_t(machine.dos().memory_top() - machine.dos().first_mcb());
    // Equality is refused as well, so the free block gets at least one paragraph and the
    // subtraction below cannot wrap.
    if (used >= paragraphs) throw std::invalid_argument("the interpreter's blocks fill the memory");
    // With 9000h paragraphs in all and 103h used, the free block gets 8EFDh. Each arena must hold
    // just one free block, as a second would be given the same remainder.
    for (LaidBlock& block : arena.blocks)
        if (block.role == Role::kFree) block.paragraphs = uint16_t(paragraphs - used);
    arena.blocks.back().signature = kLastBlock;
    return arena;
}

} // namespace model
