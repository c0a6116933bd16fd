// REGKEEP.COM on the worst DOS: every service the tools call, as they call it, leaves every value
// that compiled code keeps across it where it was, DS and ES on the program's segment and DF
// clear. Its lines come from the service table, so a new service is checked with the others.
#include <string>

#include "model/contract.h"
#include "platform/service_table.h"
#include "program_run.h"

namespace {

TEST(RegisterKeeping, EveryServiceOnTheWorstDosKeepsWhatCompiledCodeKeeps) {
    model::MachineConfig config;
    config.contract_changes = model::kEveryChange;
    config.exec_error = 2; // EXEC refused: no child to run
    const auto run = run_program("REGKEEP.COM", "", config);
    expect_clean(*run, "REGKEEP.COM");
    EXPECT_EQ(run->result.ending, model::Ending::kExit);
    std::string expected;
    for (const platform::Service* service : platform::kServices)
        expected += std::string(service->name) + ": kept\r\n";
    EXPECT_EQ(run->out(), expected);
}

} // namespace
