// Looking up a variable in the program's own environment.
#include "platform/own_environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host_machine.h"
#include "platform/services.h"

namespace {

std::optional<std::string> value_of(const char* name) {
    return text_at(platform::find_environment_variable(name));
}

TEST(Environment, Find_FirstVariableOfExactlyThatName) {
    struct Case {
        std::vector<std::string> variables;
        std::optional<std::string> comspec;
    };
    const std::vector<Case> cases = {
        {{"COMSPEC=C:\\COMMAND.COM"}, "C:\\COMMAND.COM"},
        {{"PATH=C:\\DOS", "COMSPEC=D:\\4DOS.COM", "COMSPEC=E:\\X"}, "D:\\4DOS.COM"},
        {{"COMSPEC="}, ""},
        {{"COMSPECX=A", "XCOMSPEC=B", "COMSPE=C", "comspec=D"}, std::nullopt},
        {{"COMSPEC"}, std::nullopt},
        {{"COMSPEC", "COMSPEC=F:"}, "F:"},
        {{"A=COMSPEC=1", "COMSPEC==2"}, "=2"},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        HostMachine host{with_environment(c.variables)};
        EXPECT_EQ(value_of("COMSPEC"), c.comspec) << "first variable of " << c.variables.size();
    }
}

TEST(Environment, Find_NoEnvironmentSegment) {
    HostMachine host;
    host.machine.memory().write_word(model::linear(host.machine.dos().program_psp(), 0x2c), 0);
    EXPECT_EQ(value_of("COMSPEC"), std::nullopt);
}

// A block without its closing NUL is walked no further than 32 KB.
TEST(Environment, Find_UnclosedBlockIsBounded) {
    HostMachine host;
    const uint16_t segment = 0x8000;
    for (uint32_t i = 0; i < 0x10000; ++i)
        host.machine.memory().write_byte(model::linear(segment, 0) + i, 'X');
    host.machine.memory().write_bytes(model::linear(segment, 0x8100),
                                      std::string("COMSPEC=Z:\0\0", 12));
    host.machine.memory().write_word(model::linear(host.machine.dos().program_psp(), 0x2c),
                                     segment);
    EXPECT_EQ(value_of("COMSPEC"), std::nullopt);
}

// A block without its closing NUL whose last variable's '=' lies at the limit's edge: at the
// last offset below it the variable is found, at the limit itself it is not.
TEST(Environment, Find_UnclosedBlockEqualsSignAtTheLimit) {
    struct Case {
        const char* name;
        uint16_t equals_sign;
        std::optional<std::string> comspec;
    };
    const Case cases[] = {
        {"below the limit", platform::kEnvironmentLimit - 1, "Z:"},
        {"at the limit", platform::kEnvironmentLimit, std::nullopt},
    };
    const std::string name = "COMSPEC";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostMachine host;
        const uint16_t segment = 0x8000;
        const uint16_t start = uint16_t(c.equals_sign - name.size());
        for (uint32_t i = 0; i < 0x10000; ++i)
            host.machine.memory().write_byte(model::linear(segment, 0) + i, 'X');
        // One long variable up to the last one, which runs into the limit with no NUL after.
        host.machine.memory().write_byte(model::linear(segment, uint16_t(start - 1)), 0);
        host.machine.memory().write_bytes(model::linear(segment, start),
                                          name + "=Z:" + std::string(1, '\0'));
        host.machine.memory().write_word(model::linear(host.machine.dos().program_psp(), 0x2c),
                                         segment);
        EXPECT_EQ(value_of("COMSPEC"), c.comspec);
    }
}

} // namespace
