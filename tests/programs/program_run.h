// Runs a built DOS program on a modelled PC and keeps what it did.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "model/contract.h"
#include "model/cpu.h"
#include "model/loader.h"
#include "model/machine.h"

// The suite runs twice: on the DOS the configuration describes, and with DOS_CONTRACT=worst on
// the worst DOS the register contract allows, whose every service changes all it may, unless the
// test chose what its DOS changes.
inline model::MachineConfig under_suite_contract(model::MachineConfig config) {
    const char* contract = std::getenv("DOS_CONTRACT");
    const bool chosen = config.contract_changes != 0 || config.contract_changes_only_in;
    if (!chosen && contract != nullptr && std::string(contract) == "worst")
        config.contract_changes = model::kEveryChange;
    return config;
}

struct ProgramRun {
    explicit ProgramRun(model::MachineConfig config)
        : machine(under_suite_contract(std::move(config))) {}

    std::string out() const { return machine.output(1); }
    std::string err() const { return machine.output(2); }

    model::Machine machine;
    model::RunResult result{};
};

// The bytes of the built program `file` (e.g. "HWPROBE.COM").
inline std::vector<uint8_t> program_image(const std::string& file) {
    return model::read_program_file(std::string(DOS_PROGRAM_DIR) + "/" + file);
}

// `prepare` may install handlers or change the start registers before the program runs.
inline std::unique_ptr<ProgramRun>
run_program(const std::string& file, std::string_view tail, model::MachineConfig config = {},
            const std::function<void(model::Machine&, model::Registers&)>& prepare = {}) {
    auto run = std::make_unique<ProgramRun>(std::move(config));
    const std::vector<uint8_t> image = program_image(file);
    model::Registers start = model::load_program(run->machine, image, tail);
    if (prepare) prepare(run->machine, start);
    run->result = model::execute(run->machine, start);
    return run;
}

// The tail as a failure message shows it: bytes outside printable ASCII as \xNN.
inline std::string printable(std::string_view tail) {
    std::string text;
    for (const char c : tail) {
        const auto byte = uint8_t(c);
        if (byte >= 0x20 && byte < 0x7f) {
            text += c;
        } else {
            constexpr char kDigits[] = "0123456789abcdef";
            text += std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 15];
        }
    }
    return text;
}

// Every run must end on its own and write nowhere but its own memory.
inline void expect_clean(const ProgramRun& run, const std::string& what) {
    EXPECT_TRUE(run.result.message.empty()) << what << ": " << run.result.message;
    EXPECT_TRUE(run.machine.records().stray_writes.empty()) << what << ": stray writes";
}

// A symbol of the program's link, from the map file the link wrote.
inline uint32_t link_symbol(const std::string& program, const std::string& symbol) {
    std::ifstream map(std::string(DOS_PROGRAM_DIR) + "/" + program.substr(0, program.find('.')) +
                      ".map");
    const std::regex line("^\\s+0x([0-9a-f]+)\\s+" + symbol + " = ");
    std::smatch match;
    for (std::string text; std::getline(map, text);)
        if (std::regex_search(text, match, line))
            return uint32_t(std::stoul(match[1], nullptr, 16));
    ADD_FAILURE() << "no " << symbol << " in the map of " << program;
    return 0;
}
