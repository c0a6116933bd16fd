// HWPROBE.COM itself, on the modelled machines.
#include "program_run.h"
#include "tests/golden_screen.h"

namespace {

using model::VideoCard;

model::MachineConfig machine_with(const std::function<void(model::MachineConfig&)>& change) {
    model::MachineConfig config;
    change(config);
    return config;
}

// Runs HWPROBE.COM and checks that it ended through function 4Ch, cleanly.
std::unique_ptr<ProgramRun> hwprobe(std::string_view tail, model::MachineConfig config = {}) {
    auto run = run_program("HWPROBE.COM", tail, std::move(config));
    const std::string what = "HWPROBE" + std::string(tail);
    expect_clean(*run, what);
    EXPECT_EQ(run->result.ending, model::Ending::kExit) << what;
    EXPECT_TRUE(run->err().empty()) << what;
    EXPECT_EQ(run->machine.records().mouse_resets, run->machine.config().mouse ? 1u : 0u) << what;
    return run;
}

TEST(HwprobeProgram, VideoCodesPerCard) {
    struct Case {
        VideoCard card;
        int adapter, display, video_memory;
    };
    const Case cases[] = {
        {VideoCard::kMda, 1, 1, 99},     {VideoCard::kHgc, 6, 1, 3},
        {VideoCard::kCga, 2, 2, 1},      {VideoCard::kEgaColor, 3, 2, 5},
        {VideoCard::kEgaMono, 3, 1, 5},  {VideoCard::kEgaEnhanced, 3, 3, 5},
        {VideoCard::kVgaColor, 4, 5, 5}, {VideoCard::kVgaMono, 4, 4, 5},
        {VideoCard::kMcga, 5, 5, 3},
    };
    for (const Case& c : cases) {
        const auto config = machine_with([&](auto& m) { m.video = c.card; });
        EXPECT_EQ(hwprobe(" a", config)->result.exit_status, c.adapter) << "card " << int(c.card);
        EXPECT_EQ(hwprobe(" d", config)->result.exit_status, c.display) << "card " << int(c.card);
        EXPECT_EQ(hwprobe(" v", config)->result.exit_status, c.video_memory)
            << "card " << int(c.card);
    }
}

TEST(HwprobeProgram, MachineCodes) {
    struct Case {
        const char* what;
        model::MachineConfig config;
        std::string_view tail;
        int status;
    };
    const Case cases[] = {
        {"mouse", {}, " m", 1},
        {"no mouse", machine_with([](auto& m) { m.mouse = false; }), " m", 2},
        {"no mouse, null vector", machine_with([](auto& m) {
             m.mouse = false;
             m.mouse_vector_null = true;
         }),
         " m", 2},
        {"256 KB", machine_with([](auto& m) { m.memory_kb = 256; }), " s", 1},
        {"512 KB", machine_with([](auto& m) { m.memory_kb = 512; }), " s", 2},
        {"640 KB", {}, " s", 3},
        {"704 KB", machine_with([](auto& m) { m.memory_kb = 704; }), " S", 4},
        {"639 KB", machine_with([](auto& m) { m.memory_kb = 639; }), " s", 99},
        {"COMSPEC C:", {}, " c", 3},
        {"COMSPEC c:",
         machine_with([](auto& m) { m.environment = {"COMSPEC=c:\\dos\\command.com"}; }), " c", 3},
        {"COMSPEC Z:", machine_with([](auto& m) {
             m.environment = {"PATH=A:\\", "COMSPEC=Z:\\COMMAND.COM"};
         }),
         " c", 26},
        {"COMSPEC \\", machine_with([](auto& m) { m.environment = {"COMSPEC=\\COMMAND.COM"}; }),
         " c", 99},
        {"COMSPEC empty", machine_with([](auto& m) { m.environment = {"COMSPEC="}; }), " c", 99},
        {"COMSPEC absent", machine_with([](auto& m) { m.environment = {"PATH=C:\\"}; }), " c", 99},
        {"no variables", machine_with([](auto& m) { m.environment = {}; }), " c", 99},
        {"DOS 2.0", machine_with([](auto& m) { m.dos_major = 2; }), " c", 3},
    };
    for (const Case& c : cases) {
        const auto run = hwprobe(c.tail, c.config);
        EXPECT_EQ(run->result.exit_status, c.status) << c.what;
        EXPECT_TRUE(run->out().empty()) << c.what;
    }
}

TEST(HwprobeProgram, Selectors) {
    struct Case {
        std::string_view tail;
        int status;
        bool screen;
    };
    const Case cases[] = {
        {"", 4, true},       {" ?", 4, true},        {" ?anything", 4, true}, {" a", 4, false},
        {" A", 4, false},    {" adapter", 4, false}, {" help", 99, false},    {" \"\"", 99, false},
        {" x a", 99, false}, {" \xe1", 99, false},   {"\t\"v\"", 5, false},   {" 1", 99, false},
    };
    for (const Case& c : cases) {
        const auto run = hwprobe(c.tail);
        EXPECT_EQ(run->result.exit_status, c.status) << "[" << c.tail << "]";
        EXPECT_EQ(run->out().empty(), !c.screen) << "[" << c.tail << "]";
    }
}

TEST(HwprobeProgram, Screen_TextStreamBytes) {
    const std::string screen = hwprobe(" ?")->out();
    EXPECT_EQ(screen, golden_screen("hwprobe_vga_color.txt"));
    EXPECT_EQ(screen.substr(0, 2), "\r\n");
    for (size_t at = screen.find('\n'); at != std::string::npos; at = screen.find('\n', at + 1)) {
        ASSERT_GT(at, 0u);
        EXPECT_EQ(screen[at - 1], '\r') << "line feed at " << at;
    }
    EXPECT_EQ(hwprobe("")->out(), screen);
}

// A write that fails changes nothing: the program ends with the adapter code all the same.
TEST(HwprobeProgram, Screen_FailingWrite) {
    const auto run = hwprobe(" ?", machine_with([](auto& m) { m.failing_handles = {1}; }));
    EXPECT_EQ(run->result.exit_status, 4);
    EXPECT_TRUE(run->out().empty());
}

// The tail shares its bytes with the default disk transfer area: a service that uses that area
// before the tail is read leaves another selector there.
TEST(HwprobeProgram, CommandLine_ReadBeforeTheFirstInterrupt) {
    const auto run =
        run_program("HWPROBE.COM", " m", {}, [](model::Machine& machine, model::Registers& start) {
            machine.install_handler(0x10, [&machine, psp = start.ds](model::Registers&) {
                machine.write_bytes(model::linear(psp, 0x80), "\x02 x\r");
            });
        });
    expect_clean(*run, "tail overwritten");
    EXPECT_EQ(run->result.exit_status, 1);
}

} // namespace
