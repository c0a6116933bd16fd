// Loading a .COM or MZ .EXE image as DOS's EXEC does: the blocks, the process header, the
// environment and the registers the program starts with.
#include "model/loader.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "dos_layout/dos_layout.h"
#include "model/arena.h"
#include "model/environment.h"
#include "model/fcb.h"
#include "model/layout.h"

namespace model {

using dos_layout::ProgramSegmentPrefix;

namespace {

constexpr uint16_t kComEntry = 0x100;
constexpr uint32_t kPageBytes = 512;
// A .COM needs its stack above the image as well.
constexpr uint32_t kComStackBytes = 0x100;

struct ExeHeader {
    uint16_t last_page_bytes, pages, relocations, header_paragraphs, min_alloc, max_alloc, ss, sp,
        checksum, ip, cs, relocation_table;
};

uint16_t word_at(const std::vector<uint8_t>& image, size_t offset) {
    return uint16_t(image.at(offset) | image.at(offset + 1) << 8);
}

bool is_exe(const std::vector<uint8_t>& image) {
    return image.size() >= 2 &&
           ((image[0] == 'M' && image[1] == 'Z') || (image[0] == 'Z' && image[1] == 'M'));
}

ExeHeader parse_header(const std::vector<uint8_t>& image) {
    if (image.size() < 0x1C) throw LoadError("MZ header cut short");
    ExeHeader h{};
    uint16_t* words[] = {&h.last_page_bytes, &h.pages,     &h.relocations, &h.header_paragraphs,
                         &h.min_alloc,       &h.max_alloc, &h.ss,          &h.sp,
                         &h.checksum,        &h.ip,        &h.cs,          &h.relocation_table};
    for (size_t i = 0; i < std::size(words); ++i)
        *words[i] = word_at(image, 2 + 2 * i);
    return h;
}

// The program's name as DOS 4 and later keep it in the block header: the file name without
// directory or extension.
std::string block_name(const std::string& path) {
    std::string name = path.substr(path.find_last_of("\\:/") + 1);
    return name.substr(0, name.find('.'));
}

// The part of an image that is copied to memory and how many paragraphs the block needs/wants.
struct LoadModule {
    size_t offset, bytes;
    uint32_t minimum, maximum; // paragraphs, PSP included
};

LoadModule com_module(const std::vector<uint8_t>& image) {
    if (image.empty()) throw LoadError("empty file is not a program");
    if (image.size() > kMaxComBytes)
        throw LoadError("a .COM program is at most 65280 bytes, this one has " +
                        std::to_string(image.size()));
    const uint32_t minimum = uint32_t((kComEntry + image.size() + kComStackBytes + 15) / 16);
    return {0, image.size(), minimum, 0xFFFF};
}

LoadModule exe_module(const ExeHeader& h, size_t file_bytes) {
    const uint32_t file_part =
        h.pages * kPageBytes - (h.last_page_bytes ? kPageBytes - h.last_page_bytes : 0);
    const uint32_t header_bytes = h.header_paragraphs * 16u;
    if (h.pages == 0 || h.last_page_bytes >= kPageBytes || header_bytes < 0x1C ||
        file_part < header_bytes)
        throw LoadError("bad MZ header");
    if (file_part > file_bytes) throw LoadError("MZ header claims more bytes than the file has");
    const uint32_t image_paragraphs = (file_part - header_bytes + 15) / 16;
    const uint32_t base = ProgramSegmentPrefix::kParagraphs + image_paragraphs;
    return {header_bytes, file_part - header_bytes, base + h.min_alloc,
            std::min<uint32_t>(base + h.max_alloc, 0xFFFF)};
}

uint16_t allocate(Machine& machine, uint32_t paragraphs, const char* what) {
    const auto segment = allocate_block(machine.memory(), machine.dos().first_mcb(), kFreeOwner,
                                        uint16_t(paragraphs));
    if (!segment) throw LoadError(std::string("not enough memory for the ") + what);
    return *segment;
}

void own(Machine& machine, uint16_t segment, uint16_t owner, const std::string& name) {
    Block block = read_block(machine.memory(), uint16_t(segment - 1));
    block.owner = owner;
    block.name = name;
    write_block(machine.memory(), uint16_t(segment - 1), block);
}

struct Placement {
    uint16_t psp, environment;
};

// With an arena, DOS gives the environment a block of its own and the program the largest free
// block, up to what the program asks for; DOS 1 has neither, and the program gets everything
// from the end of the interpreter to the top of memory.
Placement place(Machine& machine, const LoadModule& module) {
    if (!machine.dos().has_arena()) {
        const uint16_t psp = machine.dos().interpreter_end();
        if (uint32_t(machine.dos().memory_top() - psp) < module.minimum)
            throw LoadError("program too big for the memory left");
        return {psp, 0};
    }
    const MachineConfig& config = machine.config();
    const std::string environment =
        environment_bytes(config.environment, config.program_path, config.dos_major);
    const uint16_t env = allocate(machine, uint32_t((environment.size() + 15) / 16), "environment");
    const uint32_t available = largest_free_block(machine.memory(), machine.dos().first_mcb());
    if (available < module.minimum) throw LoadError("program too big for the memory left");
    const uint16_t psp = allocate(machine, std::min(available, module.maximum), "program");

    const std::string name =
        config.dos_major >= 4 ? block_name(config.program_path) : std::string();
    own(machine, env, psp, {});
    own(machine, psp, psp, name);
    machine.memory().write_bytes(linear(env, 0), environment);
    return {psp, env};
}

} // namespace

std::vector<uint8_t> read_program_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw LoadError("cannot open " + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Registers load_program(Machine& machine, const std::vector<uint8_t>& image, std::string_view tail) {
    if (tail.size() > kMaxTailChars) throw LoadError("command tail longer than 126 characters");
    const bool exe = is_exe(image);
    const ExeHeader header = exe ? parse_header(image) : ExeHeader{};
    const LoadModule module = exe ? exe_module(header, image.size()) : com_module(image);
    const Placement placement = place(machine, module);
    const uint16_t psp = placement.psp;
    machine.dos().set_program(psp, placement.environment);
    machine.memory().write_field(psp, ProgramSegmentPrefix::kTailLength, uint8_t(tail.size()));
    machine.memory().write_field(psp, ProgramSegmentPrefix::kTailText, std::string(tail) + '\r');
    fill_psp_fcbs(machine.memory(), machine.dos(), psp, tail);

    const uint16_t load = uint16_t(psp + ProgramSegmentPrefix::kParagraphs);
    for (size_t i = 0; i < module.bytes; ++i)
        machine.memory().write_byte(linear(load, 0) + i, image[module.offset + i]);

    Registers regs{};
    regs.ds = regs.es = psp;
    regs.flags = 0x0202; // interrupts enabled, as EXEC leaves them
    if (!exe) {
        const uint32_t block_bytes = machine.dos().program_paragraphs() * 16u;
        regs.cs = regs.ss = psp;
        regs.ip = kComEntry;
        const uint32_t stack_top = machine.config().com_stack == ComStack::kBlockTop
                                       ? std::min<uint32_t>(block_bytes, 0x10000)
                                       : 0x10000;
        regs.sp = uint16_t(stack_top - 2);
        // So a RET lands on the INT 20h at PSP:0; DOSBox writes it at FFFEh even when that lies
        // past the block.
        machine.memory().write_word(linear(psp, regs.sp), 0);
        return regs;
    }
    for (uint16_t i = 0; i < header.relocations; ++i) {
        const size_t entry = header.relocation_table + 4u * i;
        if (entry + 4 > image.size()) throw LoadError("relocation table past the end of the file");
        const uint32_t at =
            linear(uint16_t(load + word_at(image, entry + 2)), word_at(image, entry));
        machine.memory().write_word(at, uint16_t(machine.memory().read_word(at) + load));
    }
    regs.cs = uint16_t(load + header.cs);
    regs.ip = header.ip;
    regs.ss = uint16_t(load + header.ss);
    regs.sp = header.sp;
    return regs;
}

RunResult run_program(Machine& machine, const std::vector<uint8_t>& image, std::string_view tail) {
    return execute(machine, load_program(machine, image, tail));
}

} // namespace model
