// Looking up a variable in the program's own environment.
#include "dos_layout/dos_layout.h"
#include "hwprobe/own_environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host_machine.h"
#include "platform/services.h"

namespace {

std::optional<std::string> value_of(const char* name) {
    return text_at(hwprobe::find_environment_variable(name));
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
        // Far past 2 KB, still well inside the 32 KB DOS allows.
        {{"PATH=" + std::string(20000, 'p'), "COMSPEC=G:"}, "G:"},
    };
    for (const Case& c : cases) {
        HostMachine host{with_environment(c.variables)};
        EXPECT_EQ(value_of("COMSPEC"), c.comspec) << "first variable of " << c.variables.size();
    }
}

// Segment 0 is no environment: the vector table there is not walked, even where its bytes would
// read as a variable.
TEST(Environment, Find_NoEnvironmentSegment) {
    HostMachine host;
    host.machine.memory().write_field(host.machine.dos().program_psp(),
                                      dos_layout::ProgramSegmentPrefix::kEnvironmentSegment, 0);
    host.machine.memory().write_bytes(0, std::string("COMSPEC=V:\0\0", 12));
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
    host.machine.memory().write_field(host.machine.dos().program_psp(),
                                      dos_layout::ProgramSegmentPrefix::kEnvironmentSegment,
                                      segment);
    EXPECT_EQ(value_of("COMSPEC"), std::nullopt);
}

// A block without its closing NUL whose last variable's '=' lies at the edge of 32 KB: at the
// last offset below it the variable is found, at 32 KB itself it is not.
TEST(Environment, Find_UnclosedBlockEqualsSignAtTheLimit) {
    struct Case {
        const char* name;
        uint16_t equals_sign;
        std::optional<std::string> comspec;
    };
    const Case cases[] = {
        {"below the limit", 0x7FFF, "Z:"},
        {"at the limit", 0x8000, std::nullopt},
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
        host.machine.memory().write_field(host.machine.dos().program_psp(),
                                          dos_layout::ProgramSegmentPrefix::kEnvironmentSegment,
                                          segment);
        EXPECT_EQ(value_of("COMSPEC"), c.comspec);
    }
}

} // namespace
