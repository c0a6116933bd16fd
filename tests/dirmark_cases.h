// Memory arenas around the command interpreter and the texts dirmark writes, shared by its host
// and program tests.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "model/layout.h"
#include "tests/parent_layout/parent_layout.h"
#include "tests/texts.h"

namespace dirmark_test {

using model::LaidBlock;
using model::Role;

// Every layout starts with the free block the program is loaded into, so that nothing the
// program owns lies above the interpreter unless a case says so.
constexpr uint16_t kProgramSpace = 0x1000;
constexpr uint16_t kInterpreter = 0xA0;
constexpr uint16_t kEnvironment = 4;    // 64 bytes
constexpr uint16_t kMemoryTop = 0xA000; // 640 KB

// What dirmark writes: the banner and the refusal from its source, the messages that are no
// constant of their own from their golden file.
const std::string kBanner =
    texts::with_crlf(texts::source_text("dirmark/dirmark.cpp", "kBannerPieces"));
const std::string kNotFound = texts::golden_text("dirmark_messages.txt", "not_found") + "\r\n";

inline std::string no_room(const std::string& text) {
    std::string message = texts::golden_text("dirmark_messages.txt", "no_room");
    const std::string placeholder = "<variable>";
    return message.replace(message.find(placeholder), placeholder.size(), text) + "\r\n";
}

// The refusal of an argument, and the tail as typed after it.
inline std::string refusal(const std::string& tail) {
    return texts::source_text("dirmark/dirmark.cpp", "kRefusal") + tail + "\r\n";
}

// A machine on which the program may edit its parent's environment block.
inline model::MachineConfig dirmark_config(model::MachineConfig config = {}) {
    config.writes_parent_environment = true;
    return config;
}

struct ArenaCase {
    std::string name;
    std::vector<LaidBlock> blocks;
    bool found;
    // The walk's rows leave the interpreter's field 0, as a DOS 2 primary interpreter does:
    // only then, or when the field names a block that is not the interpreter's, is it walked.
    model::Named named = model::Named::kNothing;
};

inline void PrintTo(const ArenaCase& c, std::ostream* os) {
    *os << c.name;
}

// The MCB segment that follows `blocks`, laid from the default first MCB.
inline uint16_t header_after(const std::vector<LaidBlock>& blocks) {
    uint32_t header = model::kDefaultFirstMcb;
    for (const LaidBlock& block : blocks)
        header += block.paragraphs + 1u;
    return uint16_t(header);
}

// A last block of `role` that reaches the end of conventional memory.
inline LaidBlock rest_of_memory(const std::vector<LaidBlock>& before, Role role) {
    return {role, uint16_t(kMemoryTop - header_after(before) - 1), model::kLastBlock};
}

// A block whose size makes the next header wrap around 64 K segments onto `target`.
inline LaidBlock wrapping_onto(const std::vector<LaidBlock>& before, uint16_t target) {
    return {Role::kOther, uint16_t(0x10000u + target - header_after(before) - 1)};
}

// The interpreter's environment right after its block, then a block of another process: the
// refused resize leaves the capacity at the environment's 64 bytes.
inline std::vector<LaidBlock> plain_layout(uint16_t environment_paragraphs = kEnvironment) {
    return {{Role::kFree, kProgramSpace},
            {Role::kInterpreter, kInterpreter},
            {Role::kEnvironment, environment_paragraphs},
            {Role::kOther, 0x10, model::kLastBlock}};
}

inline std::vector<ArenaCase> arena_cases() {
    const LaidBlock space{Role::kFree, kProgramSpace};
    const LaidBlock interpreter{Role::kInterpreter, kInterpreter};
    const LaidBlock environment{Role::kEnvironment, kEnvironment};
    const LaidBlock other{Role::kOther, 3};
    const LaidBlock last_other{Role::kOther, 3, model::kLastBlock};
    const uint16_t interpreter_header = header_after({space});
    const uint16_t other_header = header_after({space, interpreter});

    const LaidBlock last_environment{Role::kEnvironment, kEnvironment, model::kLastBlock};
    const model::Named field = model::Named::kEnvironment;
    const model::Named field_other = model::Named::kOther;

    std::vector<ArenaCase> cases = {
        {"EnvironmentRightAfter", plain_layout(), true},
        {"FreeAndOtherBetween",
         {space, interpreter, {Role::kFree, 2}, other, environment, last_other},
         true},
        // The walk starts only from a sound header of the interpreter's own, and never past it.
        {"InterpreterBlockLast",
         {space, {Role::kInterpreter, kInterpreter, model::kLastBlock}, environment, last_other},
         false},
        {"InterpreterHeaderGarbage",
         {space, {Role::kInterpreter, kInterpreter, '#'}, environment, last_other},
         false},
        {"HeaderNamesAnotherOwner",
         {space,
          {Role::kInterpreter, kInterpreter, model::kMiddleBlock, model::kOtherOwner},
          environment,
          last_other},
         false},
        {"EnvironmentIsLastBlock", {space, interpreter, other, last_environment}, false},
        {"EnvironmentBelow", {space, environment, interpreter, other, last_other}, false},
        {"BelowIgnoredAboveFound",
         {space, {Role::kInterpreterOwned, 5}, interpreter, other, environment, last_other},
         true},
        {"GarbageSignature",
         {space, interpreter, {Role::kOther, 3, '#'}, environment, last_other},
         false},
        // The block the interpreter's header names is taken wherever it lies, when its header
        // is a sound one of the interpreter's; else the walk decides.
        {"FieldNamesBlockAbove", plain_layout(), true, field},
        {"FieldNamesBlockBelow", {space, environment, interpreter, other, last_other}, true, field},
        {"FieldNamesLastBlock", {space, interpreter, other, last_environment}, true, field},
        {"FieldTakenWhateverTheInterpretersHeader",
         {space, {Role::kInterpreter, kInterpreter, '#'}, environment, last_other},
         true,
         field},
        {"FieldNamesBrokenHeader",
         {space, interpreter, other, {Role::kEnvironment, kEnvironment, '#'}},
         false,
         field},
        {"FieldNamesFreeBlock",
         {space,
          interpreter,
          other,
          {Role::kEnvironment, kEnvironment, model::kMiddleBlock, 0},
          last_other},
         false,
         field},
        {"FieldNamesOtherWalkFindsAbove",
         {space, interpreter, other, environment, last_other},
         true,
         field_other},
        {"FieldNamesOtherWalkFindsNothing",
         {space, environment, interpreter, other, last_other},
         false,
         field_other},
    };
    // The arena ends with the program's own blocks: the interpreter owns nothing above its own.
    const std::vector<LaidBlock> program_last = {other, interpreter};
    cases.push_back({"ArenaEndsWithProgram",
                     {other, interpreter, rest_of_memory(program_last, Role::kFree)},
                     false});
    // Sizes that lead back to a block already passed, and back onto the interpreter's header.
    const std::vector<LaidBlock> two_others = {space, interpreter, other};
    cases.push_back({"SizesWrapIntoLoop",
                     {space, interpreter, other, wrapping_onto(two_others, other_header)},
                     false});
    cases.push_back({"SizesWrapOntoInterpreter",
                     {space, interpreter, wrapping_onto({space, interpreter}, interpreter_header)},
                     false});
    return cases;
}

} // namespace dirmark_test
