// Runs DIRMARK.COM (or any program) loaded into a memory arena laid out around its parent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/environment.h"
#include "program_run.h"
#include "tests/parent_layout/parent_layout.h"

// A run in a laid-out arena, with the memory as the program found it.
struct LaidOutRun {
    std::unique_ptr<ProgramRun> run;
    std::vector<uint16_t> headers; // each laid block's MCB segment
    std::string memory_before;
};

namespace dirmark_run_detail {
inline LaidOutRun run(std::unique_ptr<ProgramRun> program, const std::string& file,
                      std::string_view tail, const std::vector<model::LaidBlock>& layout,
                      model::Named named) {
    LaidOutRun laid{std::move(program), {}, {}};
    model::Machine& machine = laid.run->machine;
    const std::vector<uint8_t> image = program_image(file);
    model::Registers start{};
    laid.headers = model::lay_out_parent(
        machine, layout, [&] { start = model::load_program(machine, image, tail); }, named);
    // The whole megabyte at once: a copy byte by byte would take most of a run's time.
    const uint8_t* const bytes = machine.memory().data();
    laid.memory_before.assign(reinterpret_cast<const char*>(bytes), model::kMemorySize);
    laid.run->result = model::execute(machine, start);
    return laid;
}
} // namespace dirmark_run_detail

inline LaidOutRun run_laid_out(const std::string& file, std::string_view tail,
                               model::MachineConfig config,
                               const std::vector<model::LaidBlock>& layout,
                               model::Named named = model::Named::kEnvironment) {
    return dirmark_run_detail::run(std::make_unique<ProgramRun>(std::move(config)), file, tail,
                                   layout, named);
}

// Started by `interpreter`, in an arena that fills the machine's memory.
inline LaidOutRun run_under(const std::string& file, std::string_view tail,
                            model::MachineConfig config, model::Interpreter interpreter) {
    auto program = std::make_unique<ProgramRun>(std::move(config));
    const model::InterpreterArena arena = model::interpreter_arena(program->machine, interpreter);
    return dirmark_run_detail::run(std::move(program), file, tail, arena.blocks, arena.named);
}

inline std::unique_ptr<ProgramRun> run_in_layout(const std::string& file, std::string_view tail,
                                                 model::MachineConfig config,
                                                 const std::vector<model::LaidBlock>& layout,
                                                 model::Named named = model::Named::kEnvironment) {
    return run_laid_out(file, tail, std::move(config), layout, named).run;
}

// The variables of the interpreter's environment block as the run left them.
inline std::vector<std::string> parent_variables(const ProgramRun& run) {
    return model::read_environment(run.machine.memory(), run.machine.dos().parent_environment(),
                                   0x10000);
}
