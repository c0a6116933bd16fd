// Each program's calls against the register contract: for every service a program calls (as the
// model recorded them), and every change the contract lets that service make besides its
// answers, the program must do exactly what it does on a DOS that changes nothing.
#include <algorithm>
#include <string>
#include <vector>

#include "dirmark_run.h"
#include "model/contract.h"
#include "tests/dirmark_cases.h"

// At -O3, g++ 12 warns that a copy inside std::string's operator+ (char_traits.h) may overlap
// itself, which it cannot: a known false alarm of that compiler.
#pragma GCC diagnostic ignored "-Wrestrict"

namespace {

using model::ServiceId;

// Two upper-case digits, so 0x4A gives "4A" and 0x09 keeps its leading zero as "09".
std::string hex(uint8_t value) {
    const char* digits = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 15]};
}

struct Scenario {
    const char* name;
    const char* file;
    const char* tail;
    model::MachineConfig config;
    bool dirmark_layout;
};

model::MachineConfig with_video(model::VideoCard card) {
    model::MachineConfig config;
    config.video = card;
    return config;
}

model::MachineConfig dirmark_machine() {
    model::MachineConfig config;
    // Drive 2 is C:, counting from A: as 0. A directory two levels deep gives function 47h a path
    // to answer with.
    config.directories[2] = "DOS\\UTIL";
    return dirmark_test::dirmark_config(config);
}

model::MachineConfig failing_exec() {
    model::MachineConfig config;
    // DOS error 2, file not found: EXEC comes back to BATRUN, which takes it on to the kWrite call
    // listed for the failed load.
    config.exec_error = 2;
    return config;
}

// B: is A:'s phantom: TOPDISK's loop ends there and the drive map sends it back to A:.
model::MachineConfig one_floppy() {
    model::MachineConfig config;
    config.current_drive = 0;
    config.valid_drives = {0, 1};
    // Drive number to the AL of function 44h, where 1 stands for A:. The loop ends on drive 1, the
    // map answers 1, and the program selects 1 - 1 = 0.
    config.drive_map = {{0, 1}, {1, 1}};
    return config;
}

std::vector<Scenario> scenarios() {
    using model::VideoCard;
    return {
        {"TOPDISK on one floppy", "TOPDISK.COM", "", one_floppy(), false},
        {"HWPROBE on a VGA", "HWPROBE.COM", " ?", with_video(VideoCard::kVgaColor), false},
        {"HWPROBE on an EGA", "HWPROBE.COM", " ?", with_video(VideoCard::kEgaColor), false},
        {"HWPROBE on a CGA", "HWPROBE.COM", " ?", with_video(VideoCard::kCga), false},
        {"DIRMARK", "DIRMARK.COM", "", dirmark_machine(), true},
        {"BATRUN usage", "BATRUN.EXE", " one", {}, false},
        {"BATRUN child", "BATRUN.EXE", " c:\\command.com x.bat", {}, false},
        {"BATRUN failed load", "BATRUN.EXE", " c:\\command.com x.bat", failing_exec(), false},
    };
}

// One thing a service may leave different on return, as a single bit of contract_changes, so that
// a failure points at one register or flag.
struct Change {
    const char* name;
    uint32_t bit;
    // True for registers that may change in INT 10h calls alone; the test skips these rows for
    // other interrupts.
    bool video_only;
};

constexpr Change kChanges[] = {
    {"upper EAX", model::kUpperEax, false},
    {"upper EBX", model::kUpperEbx, false},
    {"upper ECX", model::kUpperEcx, false},
    {"upper EDX", model::kUpperEdx, false},
    {"upper ESI", model::kUpperEsi, false},
    {"upper EDI", model::kUpperEdi, false},
    {"upper EBP", model::kUpperEbp, false},
    {"upper ESP", model::kUpperEsp, false},
    {"DF", model::kDirection, false},
    {"status flags", model::kStatusFlags, false},
    {"FS", model::kFs, false},
    {"GS", model::kGs, false},
    {"AH of an AL answer", model::kHighOfAnswer, false},
    {"BP", model::kVideoBp, true},
    {"SI", model::kVideoSi, true},
    {"DI", model::kVideoDi, true},
};

// A run and the size of the program's block as DOS loaded it: batrun gives part of it back
// before EXEC, and what it leaves there is its own.
struct ContractRun {
    std::unique_ptr<ProgramRun> run;
    uint16_t loaded_paragraphs = 0;
};

// Takes the config by value because it is moved into the runner; the scenario's own copy must stay
// whole for the next change.
ContractRun run(const Scenario& s, model::MachineConfig config) {
    ContractRun result;
    if (s.dirmark_layout) {
        result.run = run_in_layout(s.file, s.tail, std::move(config), dirmark_test::plain_layout());
        result.loaded_paragraphs = result.run->machine.dos().program_paragraphs();
        return result;
    }
    // The hook notes the block's size at loading. Read after the run, it could be the smaller size
    // BATRUN leaves when it shrinks its block before EXEC, and memory the program had used would
    // then count as outside.
    result.run = run_program(s.file, s.tail, std::move(config),
                             [&result](model::Machine& machine, model::Registers&) {
                                 result.loaded_paragraphs = machine.dos().program_paragraphs();
                             });
    return result;
}

// What a batch file or the user could see of a run.
std::string observed(const ProgramRun& r) {
    const model::Machine& m = r.machine;
    const model::Records& records = m.records();
    std::string seen = std::to_string(int(r.result.ending)) + " " +
                       std::to_string(r.result.exit_status) + " " + r.result.message + "|" +
                       m.output(1) + "|" + m.output(2) + "|drive " +
                       std::to_string(m.dos().current_drive()) + "|selects";
    for (uint8_t drive : records.selected_disks)
        seen += " " + std::to_string(drive);
    // Segments are compared as numbers, so both runs must have their blocks at the same addresses.
    for (const model::ResizeRequest& resize : records.resize_requests)
        seen +=
            "|resize " + std::to_string(resize.segment) + " " + std::to_string(resize.paragraphs);
    for (const model::ExecRequest& exec : records.exec_requests)
        seen += "|exec " + exec.path + " " + exec.tail + " " + exec.fcb1 + " " + exec.fcb2;
    if (!records.stray_writes.empty()) seen += "|stray writes";
    return seen;
}

// The first address outside the program's own block where the two runs left memory differently
// (the parent's environment, DOS's arena, ...), or "none".
std::string first_difference_outside(const ContractRun& a, const ContractRun& b) {
    const uint32_t block = model::linear(a.run->machine.dos().program_psp(), 0);
    // A paragraph is 16 bytes: 0x100 paragraphs end 4096 bytes after the block's start. The bounds
    // come from run a and are used for both memories.
    const uint32_t block_end = block + uint32_t(a.loaded_paragraphs) * 16;
    const uint8_t* const x = a.run->machine.memory().data();
    const uint8_t* const y = b.run->machine.memory().data();
    // Everything below the block, then everything above it. The block itself is left out because a
    // changed register that the program pushes or stores there may differ harmlessly. The 0u keeps
    // both pairs of one type, which the braced list needs.
    for (const auto& [begin, end] :
         {std::pair{0u, block}, std::pair{block_end, model::kMemorySize}}) {
        const auto differs = std::mismatch(x + begin, x + end, y + begin);
        // mismatch stops at x + end when the ranges are equal; otherwise the distance from x is
        // the linear address, in decimal.
        if (differs.first != x + end) return std::to_string(differs.first - x);
    }
    return "none";
}

TEST(RegisterContract, EveryCallSurvivesEachChangeItsServiceMayMake) {
    for (const Scenario& s : scenarios()) {
        model::MachineConfig plain = s.config;
        plain.contract_changes = 0;
        const ContractRun reference = run(s, plain);
        const std::string expected = observed(*reference.run);
        std::vector<ServiceId> services;
        for (const ServiceId call : reference.run->machine.records().service_calls)
            if (std::find(services.begin(), services.end(), call) == services.end())
                services.push_back(call);
        // Every program's start code asks for the DOS version first.
        ASSERT_FALSE(services.empty()) << s.name << ": no call recorded";
        EXPECT_EQ(services.front(), (ServiceId{0x21, 0x30})) << s.name;
        for (const ServiceId service : services) {
            for (const Change& change : kChanges) {
                if (change.video_only && service.number != 0x10) continue;
                model::MachineConfig config = s.config;
                config.contract_changes = change.bit;
                config.contract_changes_only_in = service;
                const ContractRun changed = run(s, config);
                SCOPED_TRACE(std::string(s.name) + ", INT " + hex(service.number) + "h AH " +
                             hex(service.function) + "h changes " + change.name);
                EXPECT_EQ(observed(*changed.run), expected);
                EXPECT_EQ(first_difference_outside(changed, reference), "none");
            }
        }
    }
}

} // namespace
