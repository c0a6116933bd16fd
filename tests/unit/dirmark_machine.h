// A modelled PC laid out around the interpreter, for dirmark's logic on the host backend.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirmark/locator.h"
#include "host_machine.h"
#include "model/loader.h"
#include "tests/dirmark_cases.h"

// The arena of `blocks`, a one-byte program loaded into its first free block with `tail`, and the
// locator's state as the tool starts with it.
class DirmarkMachine : public HostMachine {
public:
    explicit DirmarkMachine(
        const std::vector<model::LaidBlock>& blocks = dirmark_test::plain_layout(),
        model::MachineConfig config = {}, model::Named named = model::Named::kEnvironment,
        std::string_view tail = "")
        : HostMachine(dirmark_test::dirmark_config(std::move(config)), Unloaded{}) {
        headers = model::lay_out_parent(
            machine, blocks, [this, tail] { load_program(tail); }, named);
        dirmark::parent_environment = {};
    }

    uint16_t environment() const { return machine.dos().parent_environment(); }
    uint32_t environment_address() const { return model::linear(environment(), 0); }
    // The environment block's bytes, as many as asked for.
    std::string block(uint32_t bytes) const {
        return machine.memory().read_bytes(environment_address(), bytes);
    }
    void set_block(const std::string& bytes) {
        machine.memory().write_bytes(environment_address(), bytes);
    }

    std::vector<uint16_t> headers;
};
