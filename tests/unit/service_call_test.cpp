// Each line of the service table through the host backend's one call: the model's handler sees
// the line's selection and each argument in the register the line names (a byte argument in the
// low byte alone), and the call gives back exactly the registers the line answers in, and the
// carry as the line reads it.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "host_machine.h"
#include "platform/services.h"
#include "tests/interrupt_answer.h"

namespace {

using platform::Service;
using platform::ServiceRegisters;

// The arguments the test passes, by their place in call<>'s order.
constexpr uint16_t kArguments[] = {0x1A01, 0x2B02, 0x3C03};

// Each register a line can name: its bits, and where the model's record and the call's keep it.
struct Register {
    const char* name;
    uint16_t word;
    uint16_t model::Registers::*cpu;
    uint16_t ServiceRegisters::*call;
};
constexpr Register kRegisters[] = {
    {"AX", platform::kAx, &model::Registers::ax, &ServiceRegisters::ax},
    {"BX", platform::kBx, &model::Registers::bx, &ServiceRegisters::bx},
    {"CX", platform::kCx, &model::Registers::cx, &ServiceRegisters::cx},
    {"DX", platform::kDx, &model::Registers::dx, &ServiceRegisters::dx},
    {"SI", platform::kSi, &model::Registers::si, &ServiceRegisters::si},
    {"DI", platform::kDi, &model::Registers::di, &ServiceRegisters::di},
    {"ES", platform::kEs, &model::Registers::es, &ServiceRegisters::es},
};

template <const Service& S, size_t... I>
ServiceRegisters call_with_arguments(std::index_sequence<I...>) {
    return platform::call<S>(kArguments[I]...);
}

template <const Service& S> void check_line(bool carry) {
    SCOPED_TRACE(std::string(S.name) + (carry ? ", carry set" : ", carry clear"));
    HostMachine host;
    model::Registers seen{};
    int calls = 0;
    host.machine.install_handler(S.interrupt, [&](model::Registers& regs) {
        seen = regs;
        ++calls;
        answer_in_disorder(regs, 0xA1A1, carry);
    });
    const model::Registers answered = [carry] {
        model::Registers regs{};
        answer_in_disorder(regs, 0xA1A1, carry);
        return regs;
    }();
    const ServiceRegisters out =
        call_with_arguments<S>(std::make_index_sequence<platform::argument_count(S)>());
    ASSERT_EQ(calls, 1);

    const uint16_t selected_high = S.selection.ax >> 8;
    // Braced: EXPECT_EQ is an if of its own.
    if ((S.selection.sets & platform::kAx) == platform::kAx) {
        EXPECT_EQ(seen.ax, S.selection.ax) << "AX, the function";
    } else if (S.sets_any(platform::kAh)) {
        EXPECT_EQ(seen.ah(), selected_high) << "AH, the function";
    }
    if ((S.selection.sets & platform::kBx) == platform::kBx) {
        EXPECT_EQ(seen.bx, S.selection.bx) << "BX, the form";
    } else if (S.sets_any(platform::kBl)) {
        EXPECT_EQ(seen.bl(), S.selection.bx) << "BL, the form";
    }

    for (const Register& r : kRegisters) {
        const int index = platform::argument_index(S, r.word);
        const uint16_t word = seen.*r.cpu;
        if (index >= 0) {
            const uint16_t argument = kArguments[index];
            if ((S.takes & r.word) == r.word)
                EXPECT_EQ(word, argument) << r.name << ", argument " << index;
            else
                EXPECT_EQ(word, argument & 0xFF)
                    << r.name << ": the low byte, the high one as it was";
        }
        const uint16_t expected = S.answers_any(r.word) ? answered.*r.cpu : 0;
        if (r.word == platform::kAx && carry && S.carry == platform::Carry::kNoAnswer)
            EXPECT_EQ(out.ax, 0xA100) << "a refusal read as AL 0";
        else
            EXPECT_EQ(out.*r.call, expected) << r.name << " answered";
    }
    EXPECT_EQ(out.carry, carry);
}

template <size_t... I> void check_every_line(std::index_sequence<I...>) {
    (check_line<*platform::kServices[I]>(false), ...);
    (check_line<*platform::kServices[I]>(true), ...);
}

TEST(ServiceCall, EveryLineLoadsItsRegistersAndReadsItsAnswers) {
    check_every_line(std::make_index_sequence<std::size(platform::kServices)>());
}

} // namespace
