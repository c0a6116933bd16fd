// Memory arenas around the command interpreter that started the program: where its environment
// lies, what lies between, where the chain ends or breaks.
#include "model/parent_layout.h"

#include <stdexcept>

#include "model/environment.h"

namespace model {

namespace {
// Holds the free blocks other than the program's while it loads.
constexpr uint16_t kHeldOwner = 0x0FED;
} // namespace

// Writes the chain of block headers, names the parent to DOS, then calls `load` while one free
// block is open to it. Returns the header segments in the order of `blocks`.
std::vector<uint16_t> lay_out_parent(Machine& machine, const std::vector<LaidBlock>& blocks,
                                     const std::function<void()>& load) {
    std::vector<uint16_t> headers;
    uint16_t header = machine.dos().first_mcb();
    for (const LaidBlock& block : blocks) {
        headers.push_back(header);
        // The next header lies past this one's own paragraph and its block: 0200h with 10h
        // paragraphs leads to 0211h.
        header = uint16_t(header + block.paragraphs + 1);
    }
    const auto segment_of = [&](Role role) -> uint16_t {
        // The first block of a role counts. 0 stands for a role that no block has.
        for (size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].role == role) return uint16_t(headers[i] + 1);
        return 0;
    };
    const uint16_t interpreter = segment_of(Role::kInterpreter);
    const uint16_t environment = segment_of(Role::kEnvironment);
    const uint16_t program_space = segment_of(Role::kFree);
    const auto write = [&](size_t i, uint16_t free_owner) {
        const LaidBlock& block = blocks[i];
        // An owner given in the block wins. Otherwise the interpreter and its environment both
        // belong to the interpreter's segment.
        const uint16_t owner = block.owner != kRoleOwner    ? block.owner
                               : block.role == Role::kFree  ? free_owner
                               : block.role == Role::kOther ? kOtherOwner
                                                            : interpreter;
        write_block(machine.memory(), headers[i], {block.signature, owner, block.paragraphs, {}});
    };

    // Only the first free block is marked free for now, so that `load` puts the program there and
    // not in another gap.
    for (size_t i = 0; i < blocks.size(); ++i)
        write(i, headers[i] + 1 == program_space ? kFreeOwner : kHeldOwner);
    machine.dos().set_parent(interpreter, environment);
    if (environment != 0) {
        const std::string variables = environment_bytes(machine.config().environment, {}, 0);
        // The block's size is read back from its header, 16 bytes a paragraph: 10 paragraphs hold
        // 160 bytes. Longer variables would run over the next header.
        if (variables.size() >
            read_block(machine.memory(), uint16_t(environment - 1)).paragraphs * 16u)
            throw std::invalid_argument("the variables do not fit the environment block");
        machine.memory().write_bytes(linear(environment, 0), variables);
    }
    load();
    // Frees the held blocks now that the program is placed. The program's space is left out,
    // because `load` may have changed its header and writing it again would undo that.
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i].role == Role::kFree && headers[i] + 1 != program_space) write(i, kFreeOwner);
    return headers;
}

} // namespace model
