// dosrun: runs a DOS program on the modelled PC and shows what it did.
//
//   dosrun [options] PROGRAM [arguments...]
#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/arena.h"
#include "model/contract.h"
#include "model/cpu.h"
#include "model/environment.h"
#include "model/hex.h"
#include "model/loader.h"
#include "model/machine.h"
#include "tests/parent_layout/parent_layout.h"

namespace {

// Turns a command line into a machine configuration, runs one program on that machine and prints
// what it left behind. parse fills an Invocation; main builds the machine from it, loads the
// program directly or within an interpreter's arena, copies the interpreter's variables, executes,
// and passes the result and the copy to report. The copy has to be taken between loading and
// execution, because report shows the difference between it and the variables after the run.
// Option errors travel as UsageError up to main, where they and other standard exceptions end in
// this status.
constexpr int kUsageError = 2;
// What the options may ask of the modelled PC. Below 64 KB the interpreter's blocks (from 8 KB
// up, with an environment of up to 32 KB) leave no room for a program; the BIOS may report up
// to 1,024 KB, though DOS's memory ends at 640 KB. DOS's environment holds at most 32 KB.
constexpr unsigned kLowestMemoryKb = 64;
constexpr unsigned kHighestMemoryKb = 1024;
// Still fits the 16 bits that parse narrows the size to, as does the highest memory size.
constexpr unsigned kLargestEnvironmentBytes = 32768;
constexpr unsigned kHighestDosMajor = 9;
// DOSBox and DOSBox-X report 26 drive letters, so every letter up to Z: can be a drive.
constexpr uint8_t kDriveLetters = 26;

const char kUsage[] =
    "usage: dosrun [options] PROGRAM [arguments...]\n"
    "  --video=mda|hgc|cga|ega-color|ega-mono|ega-enhanced|vga-color|vga-mono|mcga\n"
    "  --no-mouse  --null-mouse-vector\n"
    "  --memory=KB             conventional memory the BIOS reports, 64 to 1024\n"
    "  --dos=X.YY              DOS version, 1.00 to 9.99\n"
    "  --cpu=8086|286|386\n"
    "  --drive=LETTER          the current drive, A to Z (makes it valid)\n"
    "  --dir=DRIVE:PATH        a drive's current directory (repeatable; makes it valid)\n"
    "  --drive-map=DRIVE:[LETTER]  what DOS function 44h, 0Eh answers for DRIVE: the letter its\n"
    "                          device goes by now, none for its only one (repeatable; makes it\n"
    "                          valid; replaces the default, where C: alone answers)\n"
    "  --env NAME=VALUE        a variable (repeatable; replaces the default environment)\n"
    "  --env-size=BYTES        room in the interpreter's environment, 0 to 32768\n"
    "  --show-env              prints the interpreter's environment after the run\n"
    "  --interpreter=KIND      where the interpreter keeps its environment, DOS 2 and later:\n"
    "                          above|below|freecom|dos2|names-other|no-list\n"
    "  --exec-error=N          DOS function 4Bh fails with error N, 1 to 255\n"
    "  --worst-dos             every service changes all the register contract allows\n"
    "  --help                  prints this and ends\n";

// The keys are what the user types after --video=, in exactly this spelling. kUsage lists them by
// hand, so a new card needs an entry in both places.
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

// DOSBox's own shell; a second shell and DOSBox-X's; FreeCOM booted with /MSG; a DOS 2 primary
// interpreter; a header naming a block of another process; FreeCOM's blocks with no name.
const std::map<std::string, model::Interpreter> kInterpreters = {
    {"above", model::Interpreter::kEnvironmentAbove},
    {"below", model::Interpreter::kEnvironmentBelow},
    {"freecom", model::Interpreter::kFreeCom},
    {"dos2", model::Interpreter::kDos2},
    {"names-other", model::Interpreter::kNamesOther},
    {"no-list", model::Interpreter::kNoList}};

const std::map<std::string, model::Cpu> kCpus = {
    {"8086", model::Cpu::k8086}, {"286", model::Cpu::k286}, {"386", model::Cpu::k386}};

// What parse hands to main. When help is set the other members may be only partly filled, so main
// looks at help first.
struct Invocation {
    bool help = false;
    model::MachineConfig config;
    std::string program;
    // The arguments after the program, each with a blank before it: "a b" on the command line
    // gives " a b", and no arguments give an empty tail.
    std::string tail;
    bool show_parent_environment = false;
    // Unset: the machine's own interpreter, its environment right above its block.
    std::optional<model::Interpreter> interpreter;
};

// A type of its own lets main print the usage text for a mistake in the options but not for other
// failures, such as an error while loading.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A decimal number within what the option can mean; anything else (a sign, a blank, a value
// that a narrower field would wrap) is refused rather than cut.
unsigned number(const std::string& text, const std::string& option, unsigned low, unsigned high) {
    // Nine digits at most keep the value at or below 999,999,999, which fits 32 bits, so stoul
    // cannot throw for range and the cast cuts nothing. Empty text fails here too, which is how an
    // option without a value is refused.
    const bool digits =
        !text.empty() && text.size() <= 9 &&
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    const unsigned value = digits ? unsigned(std::stoul(text)) : 0;
    if (!digits || value < low || value > high)
        throw UsageError(option + " wants a number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'");
    return value;
}

// "3.30" and "3.3" both mean DOS 3.30, which reports minor version 30.
void parse_dos_version(const std::string& text, model::MachineConfig& config) {
    // Without a dot, substr takes the whole text as the major version and the minor counts as "0":
    // "5" means 5.00. "3." leaves the minor empty, and number refuses it.
    const size_t dot = text.find('.');
    config.dos_major = uint8_t(number(text.substr(0, dot), "--dos (major)", 1, kHighestDosMajor));
    std::string minor = dot == std::string::npos ? "0" : text.substr(dot + 1);
    // A single digit counts tens: "3.3" becomes 30, while "3.03" stays 3.
    if (minor.size() == 1) minor += '0';
    config.dos_minor = uint8_t(number(minor, "--dos (minor)", 0, 99));
}

// Looks up an option's text as typed, so "CGA" does not match "cga". An option given without "="
// arrives here with empty text, which is no key of the maps and is refused like other unknown
// values.
template <typename Value>
Value choose(const std::map<std::string, Value>& choices, const std::string& text,
             const std::string& option) {
    const auto found = choices.find(text);
    if (found == choices.end()) throw UsageError("unknown value '" + text + "' for " + option);
    return found->second;
}

// A drive that an option names exists: it becomes one of the valid drives.
uint8_t valid_drive(char letter, model::MachineConfig& config) {
    // Drives count from 0, so 'c' and 'C' both give 2. The argument must be a letter; the callers
    // check that with is_letter first.
    const uint8_t drive = uint8_t(std::toupper(static_cast<unsigned char>(letter)) - 'A');
    auto& valid = config.valid_drives;
    // A drive named by several options, say --drive=D and --dir=D:GAMES, enters the list once.
    if (std::find(valid.begin(), valid.end(), drive) == valid.end()) valid.push_back(drive);
    return drive;
}

// isalpha is defined only for unsigned char values and EOF, so a char that may be negative is
// converted first.
bool is_letter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// "D:GAMES\\DOOM" (or "D:\\GAMES\\DOOM"): drive D: is valid and that is its current directory.
void set_directory(const std::string& text, model::MachineConfig& config) {
    // The length is tested first, so that text[0] and text[1] are read only when they exist.
    if (text.size() < 2 || !is_letter(text[0]) || text[1] != ':')
        throw UsageError("--dir wants DRIVE:PATH, e.g. --dir=C:DOS\\UTIL");
    std::string path = text.substr(2);
    // Drops just one leading backslash. "D:" and "D:\\" both store an empty path, and a second
    // --dir for the same drive replaces the first.
    if (!path.empty() && path[0] == '\\') path.erase(0, 1);
    config.directories[valid_drive(text[0], config)] = path;
}

// "B:A": B: is valid and its device goes by A: now; "C:": C:'s device has that letter alone.
void set_drive_map(const std::string& text, bool first, model::MachineConfig& config) {
    if (text.size() < 2 || text.size() > 3 || !is_letter(text[0]) || text[1] != ':' ||
        (text.size() == 3 && !is_letter(text[2])))
        throw UsageError("--drive-map wants DRIVE:LETTER or DRIVE:, e.g. --drive-map=B:A");
    // Only the first --drive-map of a command line clears the default; later ones add to the map,
    // or replace the entry of a drive already named.
    if (first) config.drive_map.clear();
    // Letters count from 1 here, because 0 means that the device has no other letter, while the
    // map's keys count from 0. "B:A" therefore stores 1 under key 1, and "C:" stores 0 under key
    // 2.
    const uint8_t letter =
        text.size() == 3 ? uint8_t(std::toupper(static_cast<unsigned char>(text[2])) - 'A' + 1) : 0;
    config.drive_map[valid_drive(text[0], config)] = letter;
}

// Makes the DOS name that the program sees: "build/topdisk.com" becomes "C:\\TOPDISK.COM". Without
// a slash find_last_of returns npos, and adding 1 wraps it to 0, so the whole text is the name.
std::string program_path(const std::string& host_path) {
    std::string name = host_path.substr(host_path.find_last_of('/') + 1);
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return "C:\\" + name;
}

// Reads the options up to the first argument that does not begin with "--"; that one is the
// program, and the rest is its tail even where it looks like an option. Throws UsageError for what
// it cannot accept. Apart from --help, a return means that a program was named.
Invocation parse(int argc, char** argv) {
    Invocation invocation;
    model::MachineConfig& config = invocation.config;
    // A program may edit the interpreter's environment, as DIRMARK does; the changes are shown.
    config.writes_parent_environment = true;
    config.drive_letters = kDriveLetters;
    bool environment_given = false;
    bool drive_map_given = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
        const std::string arg = argv[i];
        // The split is at the first "=", so a value may contain more of them. Plain switches are
        // compared through arg rather than option below, which makes "--no-mouse=1" an unknown
        // option instead of a switch with an ignored value.
        const size_t equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : arg.substr(equals + 1);
        if (arg == "--help") {
            // Ends parsing at once, so --help needs no program and later arguments go unread; a
            // bad option before it has already thrown.
            invocation.help = true;
            return invocation;
        } else if (option == "--video")
            config.video = choose(kCards, value, option);
        else if (option == "--cpu")
            config.cpu = choose(kCpus, value, option);
        else if (arg == "--no-mouse")
            config.mouse = false;
        else if (arg == "--null-mouse-vector")
            config.mouse_vector_null = true;
        else if (option == "--memory")
            config.memory_kb = uint16_t(number(value, option, kLowestMemoryKb, kHighestMemoryKb));
        else if (option == "--dos")
            parse_dos_version(value, config);
        else if (option == "--drive") {
            if (value.size() != 1 || !is_letter(value[0]))
                throw UsageError("--drive wants a drive letter from A to Z, not '" + value + "'");
            config.current_drive = valid_drive(value[0], config);
        } else if (option == "--dir")
            set_directory(value, config);
        else if (option == "--drive-map") {
            // The flag is passed before it is set, so set_drive_map sees true for the first use
            // only.
            set_drive_map(value, !drive_map_given, config);
            drive_map_given = true;
        } else if (option == "--env-size")
            config.parent_environment_bytes =
                uint16_t(number(value, option, 0, kLargestEnvironmentBytes));
        else if (option == "--exec-error")
            config.exec_error = uint16_t(number(value, option, 1, 255));
        else if (arg == "--show-env")
            invocation.show_parent_environment = true;
        else if (option == "--interpreter")
            invocation.interpreter = choose(kInterpreters, value, option);
        else if (arg == "--worst-dos")
            config.contract_changes = model::kEveryChange;
        else if (arg == "--env" && i + 1 < argc) {
            // The first --env drops the default variables and later ones append. The variable is
            // the next argument, not text after "=", so the increment below steps over it; an
            // --env at the very end has none and is reported as unknown.
            if (!environment_given) config.environment.clear();
            environment_given = true;
            config.environment.push_back(argv[++i]);
        } else
            throw UsageError("unknown option " + arg);
    }
    // Checked after the loop because --dos may come after --interpreter. Without --interpreter,
    // DOS 1 is accepted.
    if (invocation.interpreter && config.dos_major < 2)
        throw UsageError("--interpreter needs DOS 2 or later: DOS 1 keeps no memory arena");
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

// The count covers the program's own bytes. A line feed is added only when the output lacks one at
// its end, so that the next heading starts on a new line.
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
    // Reached only by a value outside the four endings. With no default case, a compiler can warn
    // when an ending is added without its text here.
    return {};
}

// The interpreter's variables, read within its block as the run left it.
std::vector<std::string> parent_environment(const model::Machine& machine) {
    // A block's header is the paragraph just before its data, hence segment - 1. Its size counts
    // paragraphs of 16 bytes, so a block of 10 paragraphs limits the reading to 160 bytes.
    const uint16_t segment = machine.dos().parent_environment();
    return model::read_environment(
        machine.memory(), segment,
        model::read_block(machine.memory(), uint16_t(segment - 1)).paragraphs * 16u);
}

// Compares whole NAME=VALUE texts. A variable changed from X=1 to X=2 shows up twice, as "now X=2"
// and "was X=1"; an added one only as "now", a removed one only as "was". A mere change of order
// is not reported.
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
    // Handles 1 and 2 were printed above, even when empty; higher ones appear only if the records
    // hold an entry for them.
    for (const auto& [handle, bytes] : records.output)
        if (handle > 2) print_stream(("handle " + std::to_string(handle)).c_str(), bytes);
    std::cout << ending(result) << "\n";

    const uint8_t drive = machine.dos().current_drive();
    std::cout << "current drive: " << drive_name(drive);
    // The configuration holds the drive the run began with, so the note appears only when the
    // program left another one current.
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

    // What the program asked function 4Bh to start; the model runs no child.
    std::cout << "programs started:" << (records.exec_requests.empty() ? " none" : "") << "\n";
    for (const model::ExecRequest& request : records.exec_requests) {
        // A DOS command tail begins with a count byte: 3 followed by " /x" prints " /x". Going
        // through uint8_t keeps counts above 127 from turning negative where char is signed, and
        // substr stops at the end of the text if the count goes beyond it.
        const std::string tail = request.tail.substr(1, uint8_t(request.tail[0]));
        std::cout << "  " << request.path << " with tail \"" << tail << "\"";
        // The error is set for the whole run, so it applies to each request listed, not just the
        // first.
        if (machine.config().exec_error != 0)
            std::cout << ", refused with error " << machine.config().exec_error;
        std::cout << "\n";
    }

    std::cout << "stray writes:" << (records.stray_writes.empty() ? " none" : "") << "\n";
    // Five hex digits hold a 20-bit real-mode address, up to FFFFF.
    for (const model::MemoryRange& write : records.stray_writes)
        std::cout << "  " << model::hex(write.address, 5) << " (" << write.size << " bytes)\n";
}

} // namespace

// Status 0 means that the run was carried out and reported, even if the program itself ended in a
// FAULT or HANG; its own exit status appears only in the text. An exception caught here gives 2.
int main(int argc, char** argv) {
    try {
        const Invocation invocation = parse(argc, argv);
        if (invocation.help) {
            std::cout << kUsage;
            return 0;
        }
        model::Machine machine(invocation.config);
        const auto image = model::read_program_file(invocation.program);
        model::Registers start{};
        // A callable, since with an interpreter chosen it is handed to lay_out_parent together
        // with the arena's blocks instead of being called here. It writes the starting registers
        // through the reference to start, which execute needs afterwards.
        const auto load = [&] { start = model::load_program(machine, image, invocation.tail); };
        if (invocation.interpreter) {
            const model::InterpreterArena arena =
                model::interpreter_arena(machine, *invocation.interpreter);
            model::lay_out_parent(machine, arena.blocks, load, arena.named);
        } else {
            load();
        }
        // Taken after loading, when the interpreter's environment is in place, and before the
        // program can edit it. Taken any later, the program's changes would be missing from the
        // report.
        const auto environment_before = parent_environment(machine);
        const model::RunResult result = model::execute(machine, start);
        report(machine, result, environment_before, invocation.show_parent_environment);
        return 0;
    } catch (const UsageError& error) {
        // This handler has to come before the one for std::exception, which is a base of
        // UsageError and would otherwise catch it without printing the usage text.
        std::cerr << "dosrun: " << error.what() << "\n" << kUsage;
    } catch (const std::exception& error) {
        std::cerr << "dosrun: " << error.what() << "\n";
    }
    return kUsageError;
}
