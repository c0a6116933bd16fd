// A modelled PC with a program loaded, for running the tool logic through the host backend.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "backend.h"
#include "dos_layout/dos_layout.h"
#include "model/loader.h"
#include "model/machine.h"
#include "platform/services.h"

// The program's block holds a one-byte image; the logic under test runs on the host instead,
// with the process header, the environment and the command tail that DOS would give it.
class HostMachine {
public:
    explicit HostMachine(model::MachineConfig config = {}, std::string_view tail = "")
        : HostMachine(std::move(config), Unloaded{}) {
        load_program(tail);
    }

    // The host backend calls the model's services directly: a service it lacks, or a vector
    // that no longer points at one, shows only here.
    ~HostMachine() { EXPECT_EQ(machine.records().fault, ""); }

    model::Machine machine;

protected:
    // A machine the services act on, whose program a derived fixture loads (load_program) once
    // it has laid out what lies below it.
    struct Unloaded {};
    HostMachine(model::MachineConfig config, Unloaded) : machine(std::move(config)) {
        platform::host::attach(machine);
    }
    void load_program(std::string_view tail) { model::load_program(machine, {0xc3}, tail); }
};

inline model::MachineConfig with_environment(std::vector<std::string> variables) {
    model::MachineConfig config;
    config.environment = std::move(variables);
    return config;
}

// The NUL-ended text at `at` in the modelled memory, or nothing for the null address.
inline std::optional<std::string> text_at(dos_layout::FarAddress at) {
    if (at.is_null()) return std::nullopt;
    std::string text;
    for (char c; (c = char(platform::read_byte(at))) != '\0'; at = at.advanced(1))
        text += c;
    return text;
}
