// The probe's main routine: the selector, the six codes and the dispatch.
#include "hwprobe/hwprobe.h"

#include <gtest/gtest.h>

#include "host_machine.h"
#include "platform/services.h"

namespace {

char selector_for(std::string_view tail) {
    HostMachine host{{}, tail};
    platform::CommandLine command_line{platform::own_process_header()};
    return hwprobe::selector_of(command_line);
}

// Runs the main routine with the command tail that `host` gave its program.
int16_t run_on(const HostMachine&) {
    platform::CommandLine command_line{platform::own_process_header()};
    return hwprobe::run(command_line);
}

TEST(Hwprobe, SelectorOf_FirstCharacterOfFirstArgument) {
    struct Case {
        std::string_view tail;
        char selector;
    };
    for (const Case& c :
         {Case{"", '?'}, Case{"   ", '?'}, Case{" ?", '?'}, Case{" ?anything", '?'},
          Case{" a", 'A'}, Case{" A", 'A'}, Case{" adapter", 'A'}, Case{" help", 'H'},
          Case{" \"\"", '\0'}, Case{" x a", 'X'}, Case{" z", 'Z'}, Case{" {", '{'},
          Case{" \xe1", '\xe1'}, Case{" \"c d\"", 'C'}}) {
        EXPECT_EQ(selector_for(c.tail), c.selector) << "tail [" << c.tail << "]";
    }
}

// The VGA machine with a mouse, 640 KB and COMSPEC on drive C.
TEST(Hwprobe, Run_ExitStatusPerSelector) {
    struct Case {
        std::string_view tail;
        int16_t status;
    };
    for (const Case& c :
         {Case{" a", 4}, Case{" A", 4}, Case{" adapter", 4}, Case{" c", 3}, Case{" d", 5},
          Case{" m", 1}, Case{" s", 3}, Case{" v", 5}, Case{" help", 99}, Case{" \"\"", 99},
          Case{" \xe1", 99}, Case{" x a", 99}, Case{" ?", 4}, Case{"", 4}}) {
        HostMachine host{{}, c.tail};
        EXPECT_EQ(run_on(host), c.status) << "tail [" << c.tail << "]";
        EXPECT_EQ(host.machine.records().mouse_resets, 1u) << "tail [" << c.tail << "]";
        const bool report = c.tail == " ?" || c.tail.empty();
        EXPECT_EQ(host.machine.output(1).empty(), !report) << "tail [" << c.tail << "]";
        EXPECT_TRUE(host.machine.output(2).empty());
        EXPECT_TRUE(host.machine.records().stray_writes.empty());
    }
}

TEST(Hwprobe, Run_CodesFollowTheMachine) {
    struct Case {
        const char* what;
        model::MachineConfig config;
        std::string_view tail;
        int16_t status;
    };
    const auto config = [](auto change) {
        model::MachineConfig c;
        change(c);
        return c;
    };
    const Case cases[] = {
        {"no mouse", config([](auto& c) { c.mouse = false; }), " m", 2},
        {"null mouse vector", config([](auto& c) {
             c.mouse_vector_null = true;
             c.mouse = false;
         }),
         " m", 2},
        {"256 KB", config([](auto& c) { c.memory_kb = 256; }), " s", 1},
        {"512 KB", config([](auto& c) { c.memory_kb = 512; }), " s", 2},
        {"639 KB", config([](auto& c) { c.memory_kb = 639; }), " s", 99},
        {"704 KB", config([](auto& c) { c.memory_kb = 704; }), " s", 4},
        {"COMSPEC absent", config([](auto& c) { c.environment = {"PATH=C:\\"}; }), " c", 99},
        {"COMSPEC empty", config([](auto& c) { c.environment = {"COMSPEC="}; }), " c", 99},
        {"COMSPEC lower case", config([](auto& c) { c.environment = {"COMSPEC=c:\\command.com"}; }),
         " c", 3},
        {"COMSPEC on Z", config([](auto& c) { c.environment = {"COMSPEC=Z:\\COMMAND.COM"}; }), " c",
         26},
        {"COMSPEC without drive",
         config([](auto& c) { c.environment = {"COMSPEC=\\COMMAND.COM"}; }), " c", 99},
        {"MDA", config([](auto& c) { c.video = model::VideoCard::kMda; }), " v", 99},
        {"HGC", config([](auto& c) { c.video = model::VideoCard::kHgc; }), " a", 6},
        {"EGA mono", config([](auto& c) { c.video = model::VideoCard::kEgaMono; }), " d", 1},
    };
    for (const Case& c : cases) {
        HostMachine host{c.config, c.tail};
        EXPECT_EQ(run_on(host), c.status) << c.what;
    }
}

} // namespace
