// Every built program under random command tails: each run ends on its own, writes nowhere but
// where it may, and ends with one of its documented exit statuses.
//
// RANDOM_TAIL_RUNS sets the number of runs per program (tools/fuzz runs many more).
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dirmark_run.h"
#include "tests/dirmark_cases.h"

namespace {

using Random = std::mt19937;

// The machine a program runs on, and the arena around its parent (none: the default one).
struct TailMachine {
    model::MachineConfig config;
    std::vector<model::LaidBlock> layout;
    model::Named named = model::Named::kEnvironment;
};

template <typename T> const T& pick(Random& random, const std::vector<T>& choices) {
    return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random)];
}

std::set<int> statuses(std::initializer_list<int> listed, int first = 0, int last = -1) {
    std::set<int> all(listed);
    for (int status = first; status <= last; ++status)
        all.insert(status);
    return all;
}

// A PC of any video card, memory size, mouse and DOS version.
TailMachine any_pc(Random& random) {
    using model::VideoCard;
    TailMachine machine;
    model::MachineConfig& config = machine.config;
    config.video =
        pick(random, std::vector<VideoCard>{VideoCard::kMda, VideoCard::kHgc, VideoCard::kCga,
                                            VideoCard::kEgaColor, VideoCard::kEgaMono,
                                            VideoCard::kEgaEnhanced, VideoCard::kVgaColor,
                                            VideoCard::kVgaMono, VideoCard::kMcga});
    config.memory_kb = pick(random, std::vector<uint16_t>{256, 512, 639, 640, 704});
    config.mouse = random() % 2 == 0;
    config.dos_major = pick(random, std::vector<uint8_t>{2, 3, 4, 5, 6});
    config.environment =
        pick(random, std::vector<std::vector<std::string>>{
                         {}, {"COMSPEC=C:\\COMMAND.COM"}, {"PATH=Z:\\", "COMSPEC=z:\\cmd"}});
    return machine;
}

// DIRMARK's parent in any of the arenas, a drive and directory of any depth, either DOS owner rule.
TailMachine any_arena(Random& random) {
    TailMachine machine;
    machine.config = dirmark_test::dirmark_config();
    model::MachineConfig& config = machine.config;
    config.resize_owner =
        random() % 2 == 0 ? model::ResizeOwner::kCaller : model::ResizeOwner::kKept;
    config.current_drive = uint8_t(random() % 4);
    config.valid_drives = {0, 2, 3};
    config.directories[config.current_drive] = std::string(random() % 64, 'D');
    config.environment = pick(random, std::vector<std::vector<std::string>>{
                                          {}, {"COMSPEC=C:\\COMMAND.COM"}, {"DRV=Q:", "CWD=\\X"}});
    static const std::vector<dirmark_test::ArenaCase> kArenas = dirmark_test::arena_cases();
    const dirmark_test::ArenaCase& arena = pick(random, kArenas);
    machine.layout = arena.blocks;
    machine.named = arena.named;
    machine.layout[0].paragraphs = dirmark_test::kProgramSpace; // keep the program's room
    return machine;
}

// Any count of drive letters, any of them valid, any one current.
TailMachine any_drives(Random& random) {
    TailMachine machine = any_pc(random);
    model::MachineConfig& config = machine.config;
    config.drive_letters = uint8_t(random() % 256);
    config.valid_drives.clear();
    for (unsigned drive = 0; drive < 32; ++drive)
        if (random() % 3 == 0) config.valid_drives.push_back(uint8_t(drive));
    config.current_drive = uint8_t(random() % 32);
    return machine;
}

// The DOS errors EXEC answers with when it cannot start a program, or none: the child runs.
constexpr uint16_t kExecErrors[] = {0, 2, 3, 5, 8, 11};

TailMachine any_exec(Random& random) {
    TailMachine machine = any_pc(random);
    machine.config.exec_error = kExecErrors[random() % std::size(kExecErrors)];
    return machine;
}

struct TailProgram {
    const char* file;
    TailMachine (*machine)(Random&);
    std::set<int> statuses;
};

void PrintTo(const TailProgram& program, std::ostream* os) {
    *os << program.file;
}

// One row per program.
const TailProgram kPrograms[] = {
    {"HWPROBE.COM", any_pc, statuses({99}, 1, 26)},
    {"DIRMARK.COM", any_arena, statuses({0, 1, 2, 3, 99})},
    {"TOPDISK.COM", any_drives, statuses({0, 99})},
    {"BATRUN.EXE", any_exec, statuses({0, 2, 3, 5, 8, 11, 99})},
};

unsigned run_count() {
    const char* count = std::getenv("RANDOM_TAIL_RUNS");
    return count != nullptr ? unsigned(std::strtoul(count, nullptr, 10)) : 2000;
}

// Up to 126 bytes of anything but the carriage return that ends a tail.
std::string random_tail(Random& random) {
    std::string tail(random() % (model::kMaxTailChars + 1), ' ');
    for (char& c : tail) {
        do
            c = char(random() % 256);
        while (c == '\r');
    }
    return tail;
}

class RandomTail : public testing::TestWithParam<TailProgram> {};

TEST_P(RandomTail, EveryRunEndsCleanlyWithADocumentedStatus) {
    const TailProgram& program = GetParam();
    Random random(20261222);
    const unsigned runs = run_count();
    std::map<int, unsigned> seen;
    unsigned failures = 0;
    for (unsigned i = 0; i < runs && failures < 10; ++i) {
        const std::string tail = random_tail(random);
        TailMachine machine = program.machine(random);
        // Every other run on the worst DOS the register contract allows.
        const bool worst = i % 2 == 1;
        if (worst) machine.config.contract_changes = model::kEveryChange;
        const auto run = machine.layout.empty()
                             ? run_program(program.file, tail, std::move(machine.config))
                             : run_in_layout(program.file, tail, std::move(machine.config),
                                             machine.layout, machine.named);
        const std::string what =
            std::string(program.file) + " run " + std::to_string(i) + (worst ? " (worst DOS)" : "");
        SCOPED_TRACE(what);
        const bool ended = run->result.ending == model::Ending::kExit;
        const bool clean = run->machine.records().stray_writes.empty();
        const bool documented = program.statuses.count(run->result.exit_status) != 0;
        EXPECT_TRUE(ended) << run->result.message;
        EXPECT_TRUE(clean) << "stray writes";
        EXPECT_TRUE(documented) << "exit status " << int(run->result.exit_status);
        failures += ended && clean && documented ? 0 : 1;
        ++seen[run->result.exit_status];
    }
    std::cout << program.file << ": " << runs << " runs, exit statuses";
    for (const auto& [status, count] : seen)
        std::cout << " " << status << ":" << count;
    std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Programs, RandomTail, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<TailProgram>& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
