// dosrun: runs a DOS program on the modelled PC and shows what it did.
//
//   dosrun [options] PROGRAM [arguments...]
#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/arena.h"
#include "model/contract.h"
#include "model/environment.h"
#include "model/hex.h"
#include "model/loader.h"
#include "model/machine.h"

namespace {

constexpr int kUsageError = 2;

const std::map<std::string, model::VideoCard> kCards = {
    {"mda", model::VideoCard::kMda},
    {"hgc", model::VideoCard::kHgc},
    {"cga", model::VideoCard::kCga},
    {"ega-color", model::VideoCard::kEgaColor},
    {"ega-mono", model::VideoCard::kEgaMono},
    {"ega-enhanced", model::VideoCard::kEgaEnhanced},
    {"vga-color", model::VideoCard::kVgaColor},
    {"vga-mono", model::VideoCard::kVgaMono},
    {"mcga", model::VideoCard::kMcga}};

const std::map<std::string, model::Cpu> kCpus = {
    {"8086", model::Cpu::k8086}, {"286", model::Cpu::k286}, {"386", model::Cpu::k386}};

struct Invocation {
    model::MachineConfig config;
    std::string program;
    std::string tail;
    bool show_parent_environment = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

unsigned long number(const std::string& text, const std::string& option) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') throw UsageError("bad number in " + option);
    return value;
}

// "3.30" and "3.3" both mean DOS 3.30, which reports minor version 30.
void parse_dos_version(const std::string& text, model::MachineConfig& config) {
    const size_t dot = text.find('.');
    config.dos_major = uint8_t(number(text.substr(0, dot), "--dos"));
    std::string minor = dot == std::string::npos ? "0" : text.substr(dot + 1);
    if (minor.size() == 1) minor += '0';
    config.dos_minor = uint8_t(number(minor, "--dos"));
}

template <typename Value>
Value choose(const std::map<std::string, Value>& choices, const std::string& text,
             const std::string& option) {
    const auto found = choices.find(text);
    if (found == choices.end()) throw UsageError("unknown value '" + text + "' for " + option);
    return found->second;
}

// "D:GAMES\\DOOM" (or "D:\\GAMES\\DOOM"): drive D: is valid and that is its current directory.
void set_directory(const std::string& text, model::MachineConfig& config) {
    if (text.size() < 2 || !std::isalpha(text[0]) || text[1] != ':')
        throw UsageError("--dir wants DRIVE:PATH, e.g. --dir=C:DOS\\UTIL");
    const uint8_t drive = uint8_t(std::toupper(text[0]) - 'A');
    std::string path = text.substr(2);
    if (!path.empty() && path[0] == '\\') path.erase(0, 1);
    config.directories[drive] = path;
    auto& valid = config.valid_drives;
    if (std::find(valid.begin(), valid.end(), drive) == valid.end()) valid.push_back(drive);
}

std::string program_path(const std::string& host_path) {
    std::string name = host_path.substr(host_path.find_last_of('/') + 1);
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return "C:\\" + name;
}

Invocation parse(int argc, char** argv) {
    Invocation invocation;
    model::MachineConfig& config = invocation.config;
    // A program may edit the interpreter's environment, as DIRMARK does; the changes are shown.
    config.writes_parent_environment = true;
    bool environment_given = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        const std::string arg = argv[i];
        const size_t equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
        if (option == "--video")
            config.video = choose(kCards, value, option);
        else if (option == "--cpu")
            config.cpu = choose(kCpus, value, option);
        else if (arg == "--no-mouse")
            config.mouse = false;
        else if (arg == "--null-mouse-vector")
            config.mouse_vector_null = true;
        else if (option == "--memory")
            config.memory_kb = uint16_t(number(value, option));
        else if (option == "--dos")
            parse_dos_version(value, config);
        else if (option == "--drive" && value.size() == 1 && std::isalpha(value[0]))
            config.current_drive = uint8_t(std::toupper(value[0]) - 'A');
        else if (option == "--dir")
            set_directory(value, config);
        else if (option == "--env-size")
            config.parent_environment_bytes = uint16_t(number(value, option));
        else if (arg == "--show-env")
            invocation.show_parent_environment = true;
        else if (arg == "--worst-dos")
            config.contract_changes = model::kEveryChange;
        else if (arg == "--env" && i + 1 < argc) {
            if (!environment_given) config.environment.clear();
            environment_given = true;
            config.environment.push_back(argv[++i]);
        } else
            throw UsageError("unknown option " + arg);
    }
    if (i == argc) throw UsageError("no program given");
    invocation.program = argv[i++];
    config.program_path = program_path(invocation.program);
    for (; i < argc; ++i)
        invocation.tail += std::string(" ") + argv[i];
    return invocation;
}

std::string drive_name(uint8_t drive) {
    return std::string(1, char('A' + drive)) + ":";
}

void print_stream(const char* name, const std::string& bytes) {
    std::cout << "--- " << name << " (" << bytes.size() << " bytes) ---\n" << bytes;
    if (!bytes.empty() && bytes.back() != '\n') std::cout << "\n";
}

std::string ending(const model::RunResult& result) {
    switch (result.ending) {
    case model::Ending::kExit:
        return "exit status: " + std::to_string(result.exit_status);
    case model::Ending::kInt20:
        return "ended through int 20h (exit status 0)";
    case model::Ending::kFault:
        return "FAULT: " + result.message;
    case model::Ending::kHang:
        return "HANG: " + result.message;
    }
    return {};
}

// The interpreter's variables, read within its block as the run left it.
std::vector<std::string> parent_environment(const model::Machine& machine) {
    const uint16_t segment = machine.parent_environment();
    return model::read_environment(
        machine, segment, model::read_block(machine, uint16_t(segment - 1)).paragraphs * 16u);
}

void print_environment_changes(const std::vector<std::string>& before,
                               const std::vector<std::string>& after) {
    std::vector<std::string> changes;
    for (const std::string& variable : after)
        if (std::find(before.begin(), before.end(), variable) == before.end())
            changes.push_back("  now   " + variable);
    for (const std::string& variable : before)
        if (std::find(after.begin(), after.end(), variable) == after.end())
            changes.push_back("  was   " + variable);
    std::cout << "environment changes:" << (changes.empty() ? " (none)" : "") << "\n";
    for (const std::string& change : changes)
        std::cout << change << "\n";
}

void report(const model::Machine& machine, const model::RunResult& result,
            const std::vector<std::string>& environment_before, bool show_parent_environment) {
    const model::Records& records = machine.records();
    print_stream("stdout", machine.output(1));
    print_stream("stderr", machine.output(2));
    for (const auto& [handle, bytes] : records.output)
        if (handle > 2) print_stream(("handle " + std::to_string(handle)).c_str(), bytes);
    std::cout << ending(result) << "\n";

    const uint8_t drive = machine.current_drive();
    std::cout << "current drive: " << drive_name(drive);
    if (drive != machine.config().current_drive)
        std::cout << "  (changed from " << drive_name(machine.config().current_drive) << ")";
    std::cout << "\n";

    const std::vector<std::string> environment_after = parent_environment(machine);
    print_environment_changes(environment_before, environment_after);
    if (show_parent_environment) {
        std::cout << "interpreter's environment:\n";
        for (const std::string& variable : environment_after)
            std::cout << "  " << variable << "\n";
    }

    std::cout << "stray writes:" << (records.stray_writes.empty() ? " none" : "") << "\n";
    for (const model::MemoryRange& write : records.stray_writes)
        std::cout << "  " << model::hex(write.address, 5) << " (" << write.size << " bytes)\n";
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Invocation invocation = parse(argc, argv);
        model::Machine machine(invocation.config);
        const auto environment_before = parent_environment(machine);
        const auto image = model::read_program_file(invocation.program);
        const model::RunResult result = model::run_program(machine, image, invocation.tail);
        report(machine, result, environment_before, invocation.show_parent_environment);
        return 0;
    } catch (const UsageError& error) {
        std::cerr << "dosrun: " << error.what() << "\n"
                  << "usage: dosrun [--video=CARD] [--no-mouse] [--null-mouse-vector] [--memory=KB]"
                     " [--dos=X.YY] [--cpu=8086|286|386] [--drive=LETTER] [--dir=DRIVE:PATH]..."
                     " [--env NAME=VALUE]... [--env-size=BYTES] [--show-env] [--worst-dos]"
                     " PROGRAM [arguments...]\n";
    } catch (const std::exception& error) {
        std::cerr << "dosrun: " << error.what() << "\n";
    }
    return kUsageError;
}
