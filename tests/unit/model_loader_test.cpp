// Loading programs: what DOS leaves in memory for a .COM and an MZ .EXE, and images it refuses.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "model/arena.h"
#include "model/environment.h"
#include "model/loader.h"
#include "model/machine.h"
#include "tests/case_name.h"

namespace {

using Code = std::vector<uint8_t>;

constexpr uint16_t kPspMemoryTop = 0x02;
constexpr uint16_t kPspParent = 0x16;
constexpr uint16_t kPspEnvironment = 0x2C;

TEST(Loader, RunProgram_CapturesEachHandleAndTheExitStatus) {
    model::Machine machine;
    // mov ah,40h; mov bx,1; mov cx,4; mov dx,11Fh; int 21h;
    // mov ah,40h; mov bx,2; mov cx,1; mov dx,123h; int 21h; mov ax,4C04h; int 21h
    Code code = {0xB4, 0x40, 0xBB, 0x01, 0x00, 0xB9, 0x04, 0x00, 0xBA, 0x1F, 0x01,
                 0xCD, 0x21, 0xB4, 0x40, 0xBB, 0x02, 0x00, 0xB9, 0x01, 0x00, 0xBA,
                 0x23, 0x01, 0xCD, 0x21, 0xB8, 0x04, 0x4C, 0xCD, 0x21};
    for (char c : std::string("Hi\r\nE"))
        code.push_back(uint8_t(c));

    const model::RunResult result = model::run_program(machine, code, "");

    ASSERT_EQ(result.ending, model::Ending::kExit) << result.message;
    EXPECT_EQ(result.exit_status, 4);
    EXPECT_EQ(machine.output(1), "Hi\r\n");
    EXPECT_EQ(machine.output(2), "E");
}

TEST(Loader, LoadProgram_BuildsPspEnvironmentAndTail) {
    model::MachineConfig config;
    config.environment = {"COMSPEC=C:\\COMMAND.COM", "odd=x=y"};
    config.program_path = "C:\\HWPROBE.COM";
    model::Machine machine(config);

    const model::Registers regs = model::load_program(machine, {0xCD, 0x20}, " a  b");

    const uint16_t psp = regs.cs;
    EXPECT_EQ(machine.dos().program_psp(), psp);
    EXPECT_EQ(regs.ip, 0x100);
    EXPECT_EQ(regs.sp, 0xFFFE);
    EXPECT_EQ(machine.memory().read_word(model::linear(psp, regs.sp)), 0);
    EXPECT_EQ(machine.memory().read_bytes(model::linear(psp, 0x80), 7), std::string("\x05 a  b\r"));
    EXPECT_EQ(machine.memory().read_word(model::linear(psp, kPspParent)),
              machine.dos().parent_psp());

    const uint16_t env = machine.memory().read_word(model::linear(psp, kPspEnvironment));
    EXPECT_EQ(model::read_block(machine.memory(), uint16_t(env - 1)).owner, psp);
    const std::string expected = std::string("COMSPEC=C:\\COMMAND.COM\0odd=x=y\0\0\x01\0", 34) +
                                 std::string("C:\\HWPROBE.COM\0", 15);
    EXPECT_EQ(machine.memory().read_bytes(model::linear(env, 0), uint32_t(expected.size())),
              expected);

    // The interpreter's own copy, which tools that change the parent's variables look for.
    const uint16_t parent_env =
        machine.memory().read_word(model::linear(machine.dos().parent_psp(), kPspEnvironment));
    EXPECT_EQ(model::read_block(machine.memory(), uint16_t(parent_env - 1)).owner,
              machine.dos().parent_psp());
    EXPECT_EQ(model::read_environment(machine.memory(), parent_env, 256), config.environment);
}

class LoaderMemory : public testing::TestWithParam<uint16_t> {};

TEST_P(LoaderMemory, LoadProgram_ComTakesAllConventionalMemory) {
    model::MachineConfig config;
    config.memory_kb = GetParam();
    model::Machine machine(config);

    const uint16_t psp = model::load_program(machine, {0xCD, 0x20}, "").cs;

    const uint16_t top = uint16_t(std::min<uint16_t>(GetParam(), 640) * 64);
    const model::Block block = model::read_block(machine.memory(), uint16_t(psp - 1));
    EXPECT_EQ(block.signature, model::kLastBlock);
    EXPECT_EQ(psp + block.paragraphs, top);
    EXPECT_EQ(machine.memory().read_word(model::linear(psp, kPspMemoryTop)), top);
    EXPECT_EQ(machine.arena().back().mcb_segment, psp - 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoaderMemory, testing::Values(256, 512, 639, 640, 704),
                         [](const testing::TestParamInfo<uint16_t>& info) {
                             return "Kb" + std::to_string(info.param);
                         });

// What DOS hands out is not cleared: a program that counts on zeros in its block, past its
// image (its .bss and its stack), or past the strings of an environment, must show.
TEST(Loader, LoadProgram_MemoryDosHandsOutIsNotCleared) {
    model::Machine machine;
    const uint16_t psp = model::load_program(machine, {0xCD, 0x20}, "").cs;
    const uint32_t block_end = model::linear(psp, 0) + machine.dos().program_paragraphs() * 16u;
    const uint16_t env = machine.memory().read_word(model::linear(psp, kPspEnvironment));
    const uint16_t parent_env = machine.dos().parent_environment();
    const size_t parent_used = model::environment_bytes(machine.config().environment, {}, 0).size();
    struct Place {
        const char* name;
        uint32_t address;
    };
    const Place places[] = {
        {"right after the image", model::linear(psp, 0x102)},
        {"the program's stack", model::linear(psp, 0xFFFC)},
        {"the last byte of the block", block_end - 1},
        {"the environment's last paragraph",
         model::linear(env, 0) +
             model::read_block(machine.memory(), uint16_t(env - 1)).paragraphs * 16u - 1},
        {"the interpreter's environment past its strings",
         model::linear(parent_env, uint16_t(parent_used))},
    };
    for (const Place& place : places)
        EXPECT_NE(machine.memory().read_byte(place.address), 0) << place.name;
}

struct EnvironmentCase {
    const char* name;
    uint8_t dos_major;
    bool program_path; // DOS 3 and later append the program's path
};

class LoaderEnvironment : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(LoaderEnvironment, LoadProgram_ProgramPathOnlyFromDos3) {
    model::MachineConfig config;
    config.dos_major = GetParam().dos_major;
    config.environment = {"PATH=C:\\"};
    config.program_path = "C:\\T.COM";
    model::Machine machine(config);

    const uint16_t psp = model::load_program(machine, {0xCD, 0x20}, "").cs;

    const uint16_t env = machine.memory().read_word(model::linear(psp, kPspEnvironment));
    const std::string variables("PATH=C:\\\0\0", 10);
    const std::string path("\x01\0C:\\T.COM\0", 11);
    const std::string bytes = machine.memory().read_bytes(model::linear(env, 0), 21);
    EXPECT_EQ(bytes.substr(0, 10), variables);
    EXPECT_EQ(bytes.substr(10) == path, GetParam().program_path) << "after the variables";
}

INSTANTIATE_TEST_SUITE_P(Versions, LoaderEnvironment,
                         testing::Values(EnvironmentCase{"Dos2", 2, false},
                                         EnvironmentCase{"Dos3", 3, true},
                                         EnvironmentCase{"Dos5", 5, true}),
                         CaseName());

struct NameCase {
    const char* name;
    uint8_t dos_major, dos_minor;
    const char* program;     // name in the program's block header
    const char* interpreter; // name in the interpreter's
};

class LoaderBlockNames : public testing::TestWithParam<NameCase> {};

TEST_P(LoaderBlockNames, LoadProgram_BlockNamesOnlyFromDos4) {
    model::MachineConfig config;
    config.dos_major = GetParam().dos_major;
    config.dos_minor = GetParam().dos_minor;
    config.program_path = "C:\\TOOLS\\HWPROBE.COM";
    model::Machine machine(config);

    const uint16_t psp = model::load_program(machine, {0xCD, 0x20}, "").cs;

    EXPECT_EQ(model::read_block(machine.memory(), uint16_t(psp - 1)).name, GetParam().program);
    EXPECT_EQ(model::read_block(machine.memory(), uint16_t(machine.dos().parent_psp() - 1)).name,
              GetParam().interpreter);
    const uint16_t env = machine.memory().read_word(model::linear(psp, kPspEnvironment));
    EXPECT_EQ(model::read_block(machine.memory(), uint16_t(env - 1)).name, "");
}

INSTANTIATE_TEST_SUITE_P(Versions, LoaderBlockNames,
                         testing::Values(NameCase{"Dos3_30", 3, 30, "", ""},
                                         NameCase{"Dos4_00", 4, 0, "HWPROBE", "COMMAND"},
                                         NameCase{"Dos5_00", 5, 0, "HWPROBE", "COMMAND"}),
                         CaseName());

// DOS 1 has no arena and no environments: the program gets all memory after the interpreter.
TEST(Loader, LoadProgram_Dos1LoadsWithoutAnArena) {
    model::MachineConfig config;
    config.dos_major = 1;
    model::Machine machine(config);

    const model::Registers regs = model::load_program(machine, {0xCD, 0x20}, " x");

    const uint16_t psp = regs.cs;
    EXPECT_EQ(psp, machine.dos().interpreter_end());
    EXPECT_TRUE(machine.arena().empty());
    EXPECT_EQ(machine.memory().read_word(model::linear(0x0070, 0x0024)), 0) << "no list of lists";
    const char header = char(machine.memory().read_byte(model::linear(uint16_t(psp - 1), 0)));
    EXPECT_NE(header, model::kMiddleBlock) << "no block header below the program";
    EXPECT_NE(header, model::kLastBlock) << "no block header below the program";
    EXPECT_EQ(machine.memory().read_word(model::linear(psp, kPspMemoryTop)),
              machine.dos().memory_top());
    EXPECT_EQ(machine.memory().read_word(model::linear(psp, kPspEnvironment)), 0);
    EXPECT_EQ(
        machine.memory().read_word(model::linear(machine.dos().parent_psp(), kPspEnvironment)), 0);
    EXPECT_TRUE(
        model::read_environment(machine.memory(), machine.dos().parent_environment(), 256).empty());
    EXPECT_EQ(machine.memory().read_bytes(model::linear(psp, 0x80), 4), "\x02 x\r");

    // The whole block up to the top of memory is the program's, and not a byte more.
    const uint32_t top = model::linear(machine.dos().memory_top(), 0);
    machine.memory().note_program_write(model::linear(psp, 0), 1);
    machine.memory().note_program_write(top - 2, 2);
    EXPECT_TRUE(machine.records().stray_writes.empty());
    machine.memory().note_program_write(top - 1, 2);
    EXPECT_EQ(machine.records().stray_writes.size(), 1u);

    EXPECT_EQ(model::execute(machine, regs).ending, model::Ending::kInt20);
}

// An MZ file with a 2-paragraph header and 64 bytes of image; the code at image offset 2 exits
// with status 7 unless other code is given.
Code exe(uint16_t min_alloc, uint16_t max_alloc,
         const Code& code = {0xB8, 0x07, 0x4C, 0xCD, 0x21}) {
    Code file(96, 0);
    const auto put = [&](size_t at, uint16_t value) {
        file[at] = uint8_t(value);
        file[at + 1] = uint8_t(value >> 8);
    };
    file[0] = 'M';
    file[1] = 'Z';
    put(0x02, 96); // bytes in the last page
    put(0x04, 1);  // pages
    put(0x08, 2);  // header paragraphs
    put(0x0A, min_alloc);
    put(0x0C, max_alloc);
    put(0x0E, 3);     // SS
    put(0x10, 0x100); // SP
    put(0x14, 2);     // IP
    put(0x16, 0);     // CS
    std::copy(code.begin(), code.end(), file.begin() + 32 + 2);
    return file;
}

TEST(Loader, LoadProgram_ExeGetsItsMaximumAllocation) {
    model::Machine machine;

    const model::Registers regs = model::load_program(machine, exe(0x100, 0x200), "");

    const uint16_t psp = regs.ds;
    EXPECT_EQ(regs.es, psp);
    EXPECT_EQ(regs.cs, psp + 0x10);
    EXPECT_EQ(regs.ip, 2);
    EXPECT_EQ(regs.ss, psp + 0x10 + 3);
    EXPECT_EQ(regs.sp, 0x100);
    const model::Block block = model::read_block(machine.memory(), uint16_t(psp - 1));
    EXPECT_EQ(block.paragraphs, 0x10 + 4 + 0x200);
    EXPECT_EQ(block.signature, model::kMiddleBlock);
    const model::Block rest = model::read_block(machine.memory(), uint16_t(psp + block.paragraphs));
    EXPECT_EQ(rest.signature, model::kLastBlock);
    EXPECT_EQ(rest.owner, model::kFreeOwner);
    EXPECT_EQ(psp + block.paragraphs + 1 + rest.paragraphs, machine.dos().memory_top());

    EXPECT_EQ(model::execute(machine, regs).exit_status, 7);
}

// The signature may be written either way round: a file that begins "ZM" is an .EXE too, and
// starts past its process header at the header's CS:IP.
TEST(Loader, LoadProgram_EitherSignatureIsAnExe) {
    for (const char* signature : {"MZ", "ZM"}) {
        model::Machine machine;
        Code file = exe(0x100, 0x100);
        file[0] = uint8_t(signature[0]);
        file[1] = uint8_t(signature[1]);

        const model::Registers regs = model::load_program(machine, file, "");

        EXPECT_EQ(regs.cs, regs.ds + 0x10) << signature;
        EXPECT_EQ(regs.ip, 2) << signature;
        EXPECT_EQ(model::execute(machine, regs).exit_status, 7) << signature;
    }
}

// CS of an .EXE is past its process header, so INT 20h there is the program's fault.
TEST(Loader, RunProgram_ExeEndingThroughInt20Faults) {
    model::Machine machine;

    const model::RunResult result =
        model::run_program(machine, exe(0x100, 0x100, {0xCD, 0x20}), "");

    EXPECT_EQ(result.ending, model::Ending::kFault);
    EXPECT_NE(result.message.find("INT 20h"), std::string::npos) << result.message;
}

TEST(Loader, LoadProgram_ExeMaximumIsCappedAtFreeMemory) {
    model::Machine machine;

    const uint16_t psp = model::load_program(machine, exe(0x100, 0xFFFF), "").ds;

    const model::Block block = model::read_block(machine.memory(), uint16_t(psp - 1));
    EXPECT_EQ(block.signature, model::kLastBlock);
    EXPECT_EQ(psp + block.paragraphs, machine.dos().memory_top());
}

// A last-page count of 0 means a whole last page: a 1,024-byte file of two pages loads its
// 992 bytes after the header, up to the file's last byte.
TEST(Loader, LoadProgram_ExeLastPageCountZeroIsAWholePage) {
    model::Machine machine;
    Code file = exe(0x10, 0x10);
    file.resize(1024, 0);
    file[0x02] = 0; // bytes in the last page
    file[0x04] = 2; // pages
    file.back() = 0xA5;

    const model::Registers regs = model::load_program(machine, file, "");

    const uint16_t psp = regs.ds;
    EXPECT_EQ(model::read_block(machine.memory(), uint16_t(psp - 1)).paragraphs,
              0x10 + 992 / 16 + 0x10);
    EXPECT_EQ(machine.memory().read_byte(model::linear(uint16_t(psp + 0x10), 991)), 0xA5);
    EXPECT_EQ(model::execute(machine, regs).exit_status, 7);
}

// An image that ends inside a paragraph still gets that paragraph: 65 bytes take 5.
TEST(Loader, LoadProgram_ExeImageOfPartParagraphsRoundsUp) {
    model::Machine machine;
    Code file = exe(0x10, 0x10);
    file.resize(97, 0);
    file[0x02] = 97; // bytes in the last page: a header of 32 and an image of 65

    const uint16_t psp = model::load_program(machine, file, "").ds;

    EXPECT_EQ(model::read_block(machine.memory(), uint16_t(psp - 1)).paragraphs, 0x10 + 5 + 0x10);
}

// A .COM needs 256 bytes for its stack above its image: one that fits only without them is
// refused. The free memory is what a .COM that takes all of it gets on the same machine.
TEST(Loader, LoadProgram_ComNeedsRoomForItsStackAboveTheImage) {
    model::MachineConfig config;
    config.memory_kb = 64;
    uint32_t free_bytes = 0;
    {
        model::Machine probe(config);
        const uint16_t psp = model::load_program(probe, {0xC3}, "").ds;
        free_bytes = model::read_block(probe.memory(), uint16_t(psp - 1)).paragraphs * 16u;
    }
    const uint32_t largest_image = free_bytes - 0x100 - 0x100; // less the PSP and the stack
    ASSERT_LE(largest_image, model::kMaxComBytes);
    for (const auto& [name, bytes, loads] :
         {std::tuple{"fits with its stack", largest_image, true},
          std::tuple{"one byte into the stack's room", largest_image + 1, false}}) {
        model::Machine machine(config);
        const Code image(bytes, 0x90);
        if (loads)
            EXPECT_NO_THROW(model::load_program(machine, image, "")) << name;
        else
            EXPECT_THROW(model::load_program(machine, image, ""), model::LoadError) << name;
    }
}

struct RefusedCase {
    const char* name;
    Code image;
    size_t tail_chars;
};

class LoaderRefuses : public testing::TestWithParam<RefusedCase> {};

TEST_P(LoaderRefuses, LoadProgram_ThrowsLoadError) {
    model::Machine machine;
    EXPECT_THROW(
        model::load_program(machine, GetParam().image, std::string(GetParam().tail_chars, 'x')),
        model::LoadError);
}

Code truncated_exe() {
    Code file = exe(0, 0);
    file.resize(64);
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Images, LoaderRefuses,
    testing::Values(RefusedCase{"Empty", {}, 0},
                    RefusedCase{"ComTooBig", Code(model::kMaxComBytes + 1, 0x90), 0},
                    RefusedCase{"HeaderCutShort", {'M', 'Z', 0, 0}, 0},
                    RefusedCase{"ImagePastEndOfFile", truncated_exe(), 0},
                    RefusedCase{"ExeNeedsMoreThanMemory", exe(0xF000, 0xF000), 0},
                    RefusedCase{"TailTooLong", {0xCD, 0x20}, model::kMaxTailChars + 1}),
    CaseName());

} // namespace
