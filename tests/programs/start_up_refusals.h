// The start-up refusals every tool shares: DOS 1 silently, an older CPU with a line and 255.
#pragma once

#include <string>

#include "program_run.h"

struct StartUpRefusal {
    const char* name;
    uint8_t dos_major;
    model::Cpu cpu;
    model::Ending ending;
    uint8_t status;
    std::string err;
};

inline const StartUpRefusal kStartUpRefusals[] = {
    {"DOS 1", 1, model::Cpu::k386, model::Ending::kInt20, 0, ""},
    {"8086", 5, model::Cpu::k8086, model::Ending::kExit, 255, "Needs an 80386 or later\r\n"},
    {"286", 5, model::Cpu::k286, model::Ending::kExit, 255, "Needs an 80386 or later\r\n"},
};

// Runs `file` with `tail` on the refusal's machine; checks how it ended and that it wrote
// nothing but the refusal.
inline std::unique_ptr<ProgramRun> run_refused(const std::string& file, std::string_view tail,
                                               const StartUpRefusal& refusal) {
    model::MachineConfig config;
    config.dos_major = refusal.dos_major;
    config.cpu = refusal.cpu;
    auto run = run_program(file, tail, config);
    expect_clean(*run, refusal.name);
    EXPECT_EQ(run->result.ending, refusal.ending) << refusal.name;
    EXPECT_EQ(run->result.exit_status, refusal.status) << refusal.name;
    EXPECT_EQ(run->err(), refusal.err) << refusal.name;
    EXPECT_TRUE(run->out().empty()) << refusal.name;
    return run;
}
