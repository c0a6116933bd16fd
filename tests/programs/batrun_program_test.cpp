// BATRUN.EXE itself on the modelled PC: the usage, the request it hands DOS function 4Bh, a
// failed load, and what it needs of its stack while the child runs.
#include <algorithm>

#include "batrun/batrun.h"
#include "dos_layout/dos_layout.h"
#include "model/arena.h"
#include "model/fcb.h"
#include "model/layout.h"
#include "program_run.h"
#include "start_up_refusals.h"

namespace {

// What a DOS without file control blocks in the tail leaves: drive 0, eleven blanks.
const std::string kBlankFcb = std::string(1, '\0') + std::string(11, ' ') + std::string(4, '\0');

std::unique_ptr<ProgramRun>
batrun(std::string_view tail, model::MachineConfig config = {},
       const std::function<void(model::Machine&, model::Registers&)>& prepare = {}) {
    auto run = run_program("BATRUN.EXE", tail, std::move(config), prepare);
    expect_clean(*run, "BATRUN" + std::string(tail));
    EXPECT_EQ(run->result.ending, model::Ending::kExit) << "BATRUN" << tail;
    return run;
}

// The usage ends with a status no other path gives: "BATRUN %COMSPEC% X.BAT ARG" ran nothing, and
// the batch file that tried must not go on as if it had.
TEST(BatrunProgram, Usage_UnlessExactlyTwoWords) {
    for (const char* tail : {"", "   \t ", " y:command.com", " a b c", " c:\\command.com x.bat arg",
                             " z:command.com \"my file.bat\""}) {
        const auto run = batrun(tail);
        EXPECT_EQ(run->out(), batrun::kUsage) << "[" << tail << "]";
        EXPECT_EQ(run->out().size(), 91u) << "[" << tail << "]";
        EXPECT_TRUE(run->err().empty()) << "[" << tail << "]";
        EXPECT_EQ(run->result.exit_status, 99) << "[" << tail << "]";
        EXPECT_TRUE(run->machine.records().exec_requests.empty()) << "[" << tail << "]";
    }
}

// The tail DOS gets for the child: its length byte, the text and a carriage return.
std::string dos_tail(const std::string& text) {
    return std::string(1, char(text.size())) + text + "\r";
}

TEST(BatrunProgram, Exec_PathAndTailFromTheTwoWords) {
    const std::string longest_program = std::string(63, 'p');
    const std::string long_batch = std::string(123, 'b');
    struct Case {
        const char* name;
        std::string tail;
        std::string path;
        std::string child_tail;
    };
    const Case cases[] = {
        {"the usage's example", " y:command.com batchfile.name", "y:command.com",
         "/c batchfile.name"},
        {"blanks, tabs and control bytes around", "  \tZ:\\COMMAND.COM \x01\t  child.bat \t ",
         "Z:\\COMMAND.COM", "/c child.bat"},
        {"one-character first word, no blank before", "a b.bat", "a", "/c b.bat"},
        {"two quotation marks", " c:\\command.com \"\"", "c:\\command.com", "/c \"\""},
        {"case and bytes above 127", " C:\\Dos\\Cmd\xe9.Com Ba\x81t.BaT", "C:\\Dos\\Cmd\xe9.Com",
         "/c Ba\x81t.BaT"},
        {"a first word of 63, the longest path DOS takes", " " + longest_program + " x",
         longest_program, "/c x"},
        {"a tail of 126", " a " + long_batch, "a", "/c " + long_batch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = batrun(c.tail);
        const auto& requests = run->machine.records().exec_requests;
        ASSERT_EQ(requests.size(), 1u);
        const model::ExecRequest& request = requests[0];
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.tail, dos_tail(c.child_tail));
        EXPECT_EQ(run->result.exit_status, 0);
        EXPECT_TRUE(run->out().empty());
        EXPECT_TRUE(run->err().empty());
    }
}

// A tail of 127 characters leaves no room for its carriage return; DOS 2 allows it.
TEST(BatrunProgram, Exec_TailOf127Characters) {
    const std::string text = " a " + std::string(124, 'q');
    const auto run = batrun("", {}, [&text](model::Machine& machine, model::Registers& start) {
        machine.memory().write_field(start.ds, dos_layout::ProgramSegmentPrefix::kTailLength,
                                     uint8_t(text.size()));
        machine.memory().write_field(start.ds, dos_layout::ProgramSegmentPrefix::kTailText, text);
    });
    const auto& requests = run->machine.records().exec_requests;
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].tail, dos_tail(("/c " + std::string(124, 'q')).substr(0, 126)));
}

// The child sees the request and the machine as they are while it runs: the two areas parsed
// from the child's tail, batrun's environment, batrun's block shrunk to what the link keeps, and
// all the memory above it free for the child.
TEST(BatrunProgram, Exec_ChildSeesFcbsEnvironmentAndBlock) {
    struct Case {
        const char* name;
        std::string tail;
        std::string fcb1, fcb2;
    };
    const Case cases[] = {
        {"a batch file", " c:\\command.com x.bat", kBlankFcb, kBlankFcb},
        // A tail of 65 characters has the length byte 'A': a parse that started there would
        // take it for a name.
        {"length byte a letter", " c:\\command.com " + std::string(62, 'n'), kBlankFcb, kBlankFcb},
    };
    const uint32_t held = link_symbol("BATRUN.EXE", "held_end");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::ExecRequest seen{};
        uint16_t block_paragraphs = 0;
        model::Block above{};
        uint32_t above_end = 0;
        uint8_t child_ran = 0;
        model::MachineConfig config;
        config.exec_child = [&](model::Machine& machine, const model::ExecRequest& request) {
            seen = request;
            const auto mcb = uint16_t(machine.dos().program_psp() - 1);
            block_paragraphs = model::read_block(machine.memory(), mcb).paragraphs;
            const auto next = uint16_t(mcb + 1 + block_paragraphs);
            above = model::read_block(machine.memory(), next);
            above_end = uint32_t(next + 1 + above.paragraphs);
            ++child_ran;
        };
        uint32_t loaded_bytes = 0;
        const auto run = batrun(c.tail, config, [&](model::Machine& machine, model::Registers&) {
            loaded_bytes = machine.dos().program_paragraphs() * 16u;
        });
        const uint16_t psp = run->machine.dos().program_psp();
        // At load, what the header asks for: the whole image and the stack, no more.
        EXPECT_EQ(loaded_bytes, link_symbol("BATRUN.EXE", "stack_top")) << "the block at load";
        EXPECT_EQ(child_ran, 1);
        EXPECT_EQ(run->result.exit_status, 0);
        EXPECT_EQ(seen.environment,
                  run->machine.memory().read_field(
                      psp, dos_layout::ProgramSegmentPrefix::kEnvironmentSegment));
        EXPECT_EQ(seen.fcb1, c.fcb1);
        EXPECT_EQ(seen.fcb2, c.fcb2);
        EXPECT_EQ(block_paragraphs * 16u, held) << "the block batrun holds, against the link's";
        EXPECT_LE(held, 1536u) << "the block batrun holds";
        const auto& resizes = run->machine.records().resize_requests;
        ASSERT_EQ(resizes.size(), 1u);
        EXPECT_EQ(resizes[0].segment, psp);
        EXPECT_EQ(resizes[0].paragraphs * 16u, held);
        EXPECT_EQ(above.owner, model::kFreeOwner) << "the memory above batrun's block";
        EXPECT_EQ(above_end, run->machine.dos().memory_top()) << "the free block reaches the top";
    }
}

// A batch file named as the program is refused before EXEC: DOS would load it as a .COM and run
// its text. Case does not matter, nor does a path.
TEST(BatrunProgram, Exec_BatchFileAsProgramIsRefused) {
    struct Case {
        const char* name;
        std::string program;
    };
    const Case cases[] = {
        {"upper case", "DEMORUN.BAT"},
        {"lower case with a path", "c:\\dos\\x.bat"},
        {"mixed case with a drive", "a:Run.bAt"},
        {"the extension alone", ".BAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = batrun(" " + c.program + " z:\\command.com");
        EXPECT_TRUE(run->machine.records().exec_requests.empty());
        EXPECT_EQ(run->err(), c.program + ": cannot run (batch file)\r\n");
        EXPECT_EQ(run->result.exit_status, 11);
        EXPECT_TRUE(run->out().empty());
    }
    // Names that only look alike are started.
    for (const char* program : {"x.bak", "x.ba", "bat", "x.bat.com", "xbat"}) {
        const auto run = batrun(std::string(" ") + program + " y.bat");
        EXPECT_EQ(run->machine.records().exec_requests.size(), 1u) << program;
    }
}

// DOS function 4Bh may come back with every register but CS:IP changed; batrun must end with its
// own stack, its own data segment and the direction flag clear, whether the child ran or not.
TEST(BatrunProgram, Exec_FailedLoadNamesThePathAndEndsWithTheError) {
    struct Case {
        const char* name;
        uint16_t error;
        std::string err;
    };
    const Case cases[] = {
        {"child ran", 0, ""},
        {"file not found", 2, "y:command.com: cannot run (file not found)\r\n"},
        {"path not found", 3, "y:command.com: cannot run (path not found)\r\n"},
        {"access denied", 5, "y:command.com: cannot run (access denied)\r\n"},
        {"not enough memory", 8, "y:command.com: cannot run (not enough memory)\r\n"},
        {"bad environment", 10, "y:command.com: cannot run (bad environment)\r\n"},
        {"bad format", 11, "y:command.com: cannot run (bad format)\r\n"},
        {"another code", 4, "y:command.com: cannot run (error 4)\r\n"},
        {"the largest code", 0xffff, "y:command.com: cannot run (error 65535)\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::MachineConfig config;
        config.exec_error = c.error;
        const auto run = batrun(" y:command.com batchfile.name", config);
        EXPECT_EQ(run->result.exit_status, uint8_t(c.error));
        EXPECT_EQ(run->err(), c.err);
        EXPECT_TRUE(run->out().empty());
        const model::Registers& at_exit = run->machine.records().exit_registers;
        const uint16_t psp = run->machine.dos().program_psp();
        const uint16_t block_bytes =
            uint16_t(model::read_block(run->machine.memory(), uint16_t(psp - 1)).paragraphs * 16u);
        EXPECT_EQ(at_exit.ss, psp);
        EXPECT_EQ(at_exit.ds, psp);
        EXPECT_LE(at_exit.sp, block_bytes);
        EXPECT_EQ(at_exit.upper[7], 0) << "upper half of ESP";
        EXPECT_EQ(at_exit.flags & dos_layout::kDirectionFlag, 0);
    }
}

// A path DOS cannot take is refused whole: cut to 63 characters it could name another program.
TEST(BatrunProgram, Exec_PathTooLongIsRefused) {
    for (const size_t length : {64u, 70u, 100u}) {
        const std::string program = "c:\\" + std::string(length - 3, 'p');
        const auto run = batrun(" " + program + " x.bat");
        const std::string what = std::to_string(length) + " characters";
        SCOPED_TRACE(what);
        EXPECT_TRUE(run->machine.records().exec_requests.empty());
        EXPECT_EQ(run->err(), program + ": cannot run (path too long)\r\n");
        EXPECT_EQ(run->result.exit_status, 3);
        EXPECT_TRUE(run->out().empty());
    }
}

// A length byte above 127 reads as 127, the most the tail holds, as the other tools read it.
TEST(BatrunProgram, Exec_LengthByteAbove127ReadsAs127) {
    const std::string text = " c:\\command.com " + std::string(127 - 16, 'b');
    for (const uint8_t length : {uint8_t(0x80), uint8_t(0xff)}) {
        const auto run = batrun("", {}, [&](model::Machine& machine, model::Registers& start) {
            machine.memory().write_field(start.ds, dos_layout::ProgramSegmentPrefix::kTailLength,
                                         length);
            machine.memory().write_field(start.ds, dos_layout::ProgramSegmentPrefix::kTailText,
                                         text);
        });
        const auto& requests = run->machine.records().exec_requests;
        ASSERT_EQ(requests.size(), 1u) << "length byte " << int(length);
        EXPECT_EQ(requests[0].path, "c:\\command.com");
        EXPECT_EQ(requests[0].tail, dos_tail("/c " + std::string(127 - 16, 'b')));
    }
}

TEST(BatrunProgram, StartUp_RefusalsRunNothing) {
    for (const StartUpRefusal& refusal : kStartUpRefusals) {
        const auto run = run_refused("BATRUN.EXE", " y:command.com x.bat", refusal);
        EXPECT_TRUE(run->machine.records().exec_requests.empty()) << refusal.name;
    }
}

// batrun runs on two stacks: before EXEC at the top of its block as loaded, above the start-only
// part, and from the shrink on between its kept image and the block's new end. Each must hold
// the deepest use measured on it, the CPU's frame of each INT into DOS included, and 512 bytes
// more for the interrupt handlers and resident programs that run on a program's stack inside
// DOS; each is read as laid out: the start stack from the image's end to SP at start, the kept
// one from the kept image's end to the end of the block after the shrink.
TEST(BatrunProgram, Stack_EachIsTheDeepestUseAnd512Bytes) {
    constexpr uint8_t kPattern = 0xA5;
    struct Case {
        const char* name;
        const char* tail;
        uint16_t exec_error;
    };
    const uint32_t kept_image_end = link_symbol("BATRUN.EXE", "held_image_end");
    for (const Case& c :
         {Case{"child ran", " y:command.com batchfile.name", 0},
          Case{"load failed", " y:command.com batchfile.name", 2}, Case{"usage", " usage", 0},
          Case{"help", " /?", 0}, Case{"batch file", " x.bat y", 0}}) {
        SCOPED_TRACE(c.name);
        uint32_t floor = 0, top = 0, kept_floor = 0, kept_top = 0;
        model::MachineConfig config;
        config.exec_error = c.exec_error;
        // The kept stack is laid out by the shrink: from then on, everything below SP is free.
        config.before_service = [&](model::Machine& machine, const model::Registers& regs) {
            if (regs.ax >> 8 != 0x4A || kept_top != 0) return;
            kept_floor = model::linear(regs.es, uint16_t(kept_image_end));
            kept_top = model::linear(regs.es, 0) + regs.bx * 16u;
            for (uint32_t at = kept_floor; at < model::linear(regs.ss, uint16_t(regs.sp - 6)); ++at)
                machine.memory().write_byte(at, kPattern);
        };
        const auto run =
            batrun(c.tail, config, [&](model::Machine& machine, model::Registers& start) {
                const std::vector<uint8_t> image = program_image("BATRUN.EXE");
                floor = model::linear(start.ds, 0xE0) + uint32_t(image.size());
                top = model::linear(start.ss, start.sp);
                for (uint32_t at = floor; at < top; ++at)
                    machine.memory().write_byte(at, kPattern);
            });
        const auto used = [&](uint32_t low, uint32_t high) {
            uint32_t deepest = low;
            while (deepest < high && run->machine.memory().read_byte(deepest) == kPattern)
                ++deepest;
            return high - deepest;
        };
        const uint32_t start_used = used(floor, top);
        std::cout << c.name << ": " << start_used << " bytes used of the start stack of "
                  << top - floor << "\n";
        EXPECT_LE(start_used + 512, top - floor) << "the start stack";
        if (kept_top == 0) continue;
        const uint32_t kept_used = used(kept_floor, kept_top);
        std::cout << c.name << ": " << kept_used << " bytes used of the kept stack of "
                  << kept_top - kept_floor << "\n";
        EXPECT_LE(kept_used + 512, kept_top - kept_floor) << "the kept stack";
    }
}

} // namespace
