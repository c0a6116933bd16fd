// The host backend's near pointers and its way to DOS: the bytes a service reads are the ones
// the logic handed it, wherever they lie, and every call goes through interrupt 21h.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "dos_layout/dos_layout.h"
#include "host_machine.h"
#include "model/contract.h"
#include "platform/services.h"
#include "tests/case_name.h"

namespace {

using dos_layout::ProgramSegmentPrefix;

// What each service is handed at its pointer: a text DOS function 09h ends at "$" and a path
// at the NUL.
const std::string kText = std::string("hello$") + '\0';

struct ServiceCase {
    const char* name;
    std::function<void(const char* text)> call;
    std::function<std::string(const model::Machine&)> seen; // what DOS read at the pointer
    std::string expected;
};

void PrintTo(const ServiceCase& c, std::ostream* os) {
    *os << c.name;
}

const ServiceCase kServices[] = {
    {"DisplayString", [](const char* text) { platform::display_string(text); },
     [](const model::Machine& m) { return m.output(platform::kStandardOutput); }, "hello"},
    {"WriteHandle",
     [](const char* text) { platform::write_handle(platform::kStandardError, text, 5); },
     [](const model::Machine& m) { return m.output(platform::kStandardError); }, "hello"},
    {"LoadAndExecutePath",
     [](const char* text) {
         const uint16_t psp = platform::own_process_header().segment;
         const dos_layout::ExecParameterBlock block{
             0,   ProgramSegmentPrefix::kTailLength.offset, psp, ProgramSegmentPrefix::kFcb1.offset,
             psp, ProgramSegmentPrefix::kFcb2.offset,       psp};
         platform::load_and_execute(text, &block);
     },
     [](const model::Machine& m) {
         return m.records().exec_requests.empty() ? "" : m.records().exec_requests[0].path;
     },
     "hello$"},
};

// Where the logic's bytes lie: in the host's memory (its constants and variables), in the
// program's own segment (what own_data() gives), or in modelled memory that no near pointer
// reaches, 64 KiB above the process header.
enum class Where { kHost, kOwnSegment, kOtherSegment };

const char* name_of(Where where) {
    switch (where) {
    case Where::kHost:
        return "HostMemory";
    case Where::kOwnSegment:
        return "OwnSegment";
    case Where::kOtherSegment:
        return "OtherSegment";
    }
    return "";
}

constexpr uint16_t kOwnOffset = 0x200;
constexpr uint32_t kSegmentBytes = 0x10000;

class HostNearPointers : public testing::TestWithParam<std::tuple<ServiceCase, Where>> {};

TEST_P(HostNearPointers, Service_ReadsTheBytesHandedToIt) {
    const auto& [service, where] = GetParam();
    HostMachine host;
    model::Machine& machine = host.machine;
    const uint32_t segment = model::linear(machine.dos().program_psp(), 0);
    const uint32_t block_end =
        segment + std::min<uint32_t>(machine.dos().program_paragraphs() * 16u, kSegmentBytes);
    // What the program left at the top of its block, which the backend may lend for a call.
    const std::string canary(512, '\xa5');
    machine.memory().write_bytes(block_end - uint32_t(canary.size()), canary);

    const char* text = kText.c_str();
    if (where != Where::kHost) {
        const uint32_t at =
            where == Where::kOwnSegment ? segment + kOwnOffset : segment + kSegmentBytes;
        machine.memory().write_bytes(at, kText);
        text = reinterpret_cast<const char*>(machine.memory().data() + at);
    }

    if (where == Where::kOtherSegment) {
        EXPECT_THROW(service.call(text), std::logic_error);
        EXPECT_EQ(service.seen(machine), "") << "a service was called";
    } else {
        service.call(text);
        EXPECT_EQ(service.seen(machine), service.expected);
    }
    EXPECT_EQ(
        machine.memory().read_bytes(block_end - uint32_t(canary.size()), uint32_t(canary.size())),
        canary)
        << "the top of the block after the call";
}

INSTANTIATE_TEST_SUITE_P(Services, HostNearPointers,
                         testing::Combine(testing::ValuesIn(kServices),
                                          testing::Values(Where::kHost, Where::kOwnSegment,
                                                          Where::kOtherSegment)),
                         [](const testing::TestParamInfo<HostNearPointers::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    name_of(std::get<1>(info.param));
                         });

// Host bytes are lent at the top of the block: a block too small for them stops the test too.
TEST(HostNearPointers, Lend_NoRoomAboveTheProcessHeader) {
    HostMachine host;
    constexpr uint16_t kParagraphs = 0x11;
    ASSERT_EQ(platform::resize_block(host.machine.dos().program_psp(), kParagraphs).error, 0);
    const std::string bytes(kParagraphs * 16u - ProgramSegmentPrefix::kSizeBytes + 1, 'x');
    const uint16_t room = uint16_t(bytes.size() - 1);
    EXPECT_THROW(platform::write_handle(platform::kStandardOutput, bytes.data(), room + 1),
                 std::logic_error);
    EXPECT_EQ(platform::write_handle(platform::kStandardOutput, bytes.data(), room), room)
        << "the largest write that fits";
}

struct WriteCase {
    const char* name;
    uint16_t handle;
    std::function<void(model::Machine&)> arrange;
    std::optional<int16_t> written; // none: the fault is the answer
    std::string out;
    std::string fault; // how the model's record of the fault begins
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr uint16_t kRefused = 3; // a handle that DOS refuses to write to

class HostWriteHandle : public testing::TestWithParam<WriteCase> {};

// Writing goes through interrupt 21h like every other service: the vector must still point at
// the model's DOS, and the worst DOS, a test's own handler and a refusal all apply.
TEST_P(HostWriteHandle, WriteHandle_ThroughInterrupt21h) {
    const WriteCase& c = GetParam();
    model::MachineConfig config;
    config.failing_handles = {kRefused};
    config.contract_changes = model::kEveryChange;
    HostMachine host{config};
    model::Machine& machine = host.machine;
    if (c.arrange) c.arrange(machine);

    const int16_t written = platform::write_handle(c.handle, "bytes", 5);
    if (c.written) {
        EXPECT_EQ(written, *c.written);
    }
    EXPECT_EQ(machine.output(c.handle), c.out);
    EXPECT_EQ(machine.records().fault.substr(0, c.fault.size()), c.fault);
    EXPECT_EQ(machine.records().fault.empty(), c.fault.empty()) << machine.records().fault;
    machine.records().fault.clear(); // looked at above
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostWriteHandle,
    testing::Values(WriteCase{"Written", platform::kStandardOutput, {}, 5, "bytes", ""},
                    WriteCase{"RefusedHandle", kRefused, {}, -1, "", ""},
                    WriteCase{"TestsOwnHandler", platform::kStandardOutput,
                              [](model::Machine& m) {
                                  m.install_handler(0x21, [](model::Registers& regs) {
                                      regs.ax = uint16_t(regs.cx - 1);
                                      regs.flags &= uint16_t(~dos_layout::kCarryFlag);
                                  });
                              },
                              4, "", ""},
                    WriteCase{"VectorMoved", platform::kStandardOutput,
                              [](model::Machine& m) {
                                  m.memory().set_vector(0x21, {0x1234, 0x0010});
                              },
                              std::nullopt, "", "INT 21h through vector 1234:0010"}),
    CaseName());

} // namespace
