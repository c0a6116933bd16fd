// PASTFFFF.COM on the modelled PC: function 4Ah on a last block that runs past segment FFFFh
// answers as DOSBox and DOSBox-X do (tests/scenarios/past_ffff_test.sh expects the same lines).
#include "program_run.h"

namespace {

TEST(PastFfff, Resize_AnswersAsTheEnginesDo) {
    const auto run =
        run_program("PASTFFFF.COM", "", {}, [](model::Machine& machine, model::Registers& start) {
            // The program rewrites its own block header.
            machine.memory().allow_writes(model::linear(uint16_t(start.cs - 1), 0),
                                          model::linear(start.cs, 0));
        });
    expect_clean(*run, "PASTFFFF.COM");
    EXPECT_EQ(run->out(), "grow carry 1 error 8 largest 1 last 1 granted 0 end 1\r\n"
                          "shrink carry 0 error 0 largest 0 last 0 granted 1 end 1\r\n"
                          "keep carry 0 error 0 largest 1 last 1 granted 1 end 1\r\n");
    EXPECT_EQ(run->result.exit_status, 0);
}

} // namespace
