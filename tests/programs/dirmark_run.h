// Runs DIRMARK.COM (or any program) loaded into a memory arena laid out around its parent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/environment.h"
#include "model/parent_layout.h"
#include "program_run.h"

inline std::unique_ptr<ProgramRun> run_in_layout(const std::string& file, std::string_view tail,
                                                 model::MachineConfig config,
                                                 const std::vector<model::LaidBlock>& layout) {
    auto run = std::make_unique<ProgramRun>(std::move(config));
    const std::vector<uint8_t> image = program_image(file);
    model::Registers start{};
    model::lay_out_parent(run->machine, layout,
                          [&] { start = model::load_program(run->machine, image, tail); });
    run->result = model::execute(run->machine, start);
    return run;
}

// The variables of the interpreter's environment block as the run left them.
inline std::vector<std::string> parent_variables(const ProgramRun& run) {
    return model::read_environment(run.machine.memory(), run.machine.dos().parent_environment(),
                                   0x10000);
}
