// The worst DOS: each change the register contract lets a service make, made by every service the
// tools call, and none made to what that service answers in.
#include "model/contract.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "dos_layout/dos_layout.h"
#include "model/machine.h"
#include "tests/case_name.h"

namespace {

// What a service answers in, by its own documentation, independently of the model's rows.
enum Answer : unsigned {
    kAx = 1u << 0, // AX whole
    kAl = 1u << 1, // AL only
    kBx = 1u << 2,
    kCx = 1u << 3,
    kSi = 1u << 4,
    kDi = 1u << 5,
    kEs = 1u << 6,
    kCf = 1u << 7,
};

struct ServiceCase {
    const char* name;
    model::ServiceId service;
    unsigned answers;
};

constexpr ServiceCase kServices[] = {
    {"Int10h_1Ah_DisplayCombination", {0x10, 0x1A}, kAl | kBx},
    {"Int10h_12h_EgaInformation", {0x10, 0x12}, kBx | kCx},
    {"Int11h_Equipment", {0x11, 0x00}, kAx},
    {"Int12h_MemorySize", {0x12, 0x00}, kAx},
    {"Int33h_MouseReset", {0x33, 0x00}, kAx | kBx},
    {"Int21h_09h_WriteString", {0x21, 0x09}, kAl},
    {"Int21h_0Eh_SelectDisk", {0x21, 0x0E}, kAl},
    {"Int21h_19h_CurrentDrive", {0x21, 0x19}, kAl},
    {"Int21h_29h_ParseFileName", {0x21, 0x29}, kAl | kSi | kDi | kEs},
    {"Int21h_30h_Version", {0x21, 0x30}, kAx | kBx | kCx},
    {"Int21h_35h_GetVector", {0x21, 0x35}, kBx | kEs},
    {"Int21h_40h_Write", {0x21, 0x40}, kAx | kCf},
    {"Int21h_47h_CurrentDirectory", {0x21, 0x47}, kAx | kCf},
    {"Int21h_4Ah_Resize", {0x21, 0x4A}, kAx | kBx | kCf},
    {"Int21h_51h_ProcessHeader", {0x21, 0x51}, kBx},
    {"Int21h_52h_ListOfLists", {0x21, 0x52}, kBx | kEs},
    {"Int21h_62h_ProcessHeader", {0x21, 0x62}, kBx},
    // The end of a program answers nothing: no caller is returned to.
    {"Int21h_4Ch_Exit", {0x21, 0x4C}, 0},
};

// The upper halves of the 32-bit registers, in Registers::upper's order.
constexpr const char* kUpperNames[] = {"EAX.hi", "EBX.hi", "ECX.hi", "EDX.hi",
                                       "ESI.hi", "EDI.hi", "EBP.hi", "ESP.hi"};

// The status flags by their bits in FLAGS, CF first.
constexpr std::pair<uint16_t, const char*> kStatusFlagNames[] = {
    {0x0001, "CF"}, {0x0004, "PF"}, {0x0010, "AF"}, {0x0040, "ZF"}, {0x0080, "SF"}, {0x0800, "OF"},
};

// Each register or flag that a change may touch, named as the failure message shows it.
std::string differences(const model::Registers& before, const model::Registers& after) {
    std::string names;
    const auto note = [&names](bool changed, const char* name) {
        if (changed) names += std::string(names.empty() ? "" : " ") + name;
    };
    for (unsigned i = 0; i < 8; ++i)
        note(before.upper[i] != after.upper[i], kUpperNames[i]);
    note((before.ax ^ after.ax) & 0xFF00, "AH");
    note((before.ax ^ after.ax) & 0x00FF, "AL");
    note(before.bx != after.bx, "BX");
    note(before.cx != after.cx, "CX");
    note(before.dx != after.dx, "DX");
    note(before.si != after.si, "SI");
    note(before.di != after.di, "DI");
    note(before.bp != after.bp, "BP");
    note(before.sp != after.sp, "SP");
    note(before.ds != after.ds, "DS");
    note(before.es != after.es, "ES");
    note(before.ss != after.ss, "SS");
    note(before.cs != after.cs, "CS");
    note(before.ip != after.ip, "IP");
    note(before.fs != after.fs, "FS");
    note(before.gs != after.gs, "GS");
    // Each status flag by itself: a change that misses one of them shows.
    for (const auto& [bit, name] : kStatusFlagNames)
        note((before.flags ^ after.flags) & bit, name);
    note((before.flags ^ after.flags) & dos_layout::kDirectionFlag, "DF");
    note((before.flags ^ after.flags) & uint16_t(~(0x08D5 | dos_layout::kDirectionFlag)),
         "other flags");
    return names;
}

// What `change` must touch on return from a service answering in `answers`.
std::string expected(model::ContractChange change, model::ServiceId service, unsigned answers) {
    const bool video = service.number == 0x10;
    for (unsigned i = 0; i < 8; ++i)
        if (change == model::kUpperEax << i) return kUpperNames[i];
    switch (change) {
    case model::kDirection:
        return "DF";
    case model::kStatusFlags:
        return answers & kCf ? "PF AF ZF SF OF" : "CF PF AF ZF SF OF";
    case model::kFs:
        return "FS";
    case model::kGs:
        return "GS";
    case model::kHighOfAnswer:
        return (answers & kAl) && !(answers & kAx) ? "AH" : "";
    case model::kVideoBp:
        return video ? "BP" : "";
    case model::kVideoSi:
        return video && !(answers & kSi) ? "SI" : "";
    case model::kVideoDi:
        return video && !(answers & kDi) ? "DI" : "";
    default:
        break;
    }
    return "a change the test does not know";
}

void PrintTo(const ServiceCase& c, std::ostream* os) {
    *os << c.name;
}

class WorstDos : public testing::TestWithParam<ServiceCase> {};

// Every register holds a value no change writes, DF is clear, and the status flags are mixed.
// The terms are those of the service's row in the model.
TEST_P(WorstDos, ApplyContractChanges_EachChangeMadeAndNoAnswerTouched) {
    const ServiceCase& c = GetParam();
    const model::ContractTerms* const terms = model::Machine::contract_terms(c.service);
    ASSERT_NE(terms, nullptr) << c.name << ": the model has no row for it";
    model::Registers before{};
    before.ax = 0x1234;
    before.bx = 0x2345;
    before.cx = 0x3456;
    before.dx = 0x4567;
    before.si = 0x5678;
    before.di = 0x6789;
    before.bp = 0x789A;
    before.sp = 0xFFF0;
    before.ds = before.es = before.ss = before.cs = before.fs = before.gs = 0x1000;
    before.ip = 0x0123;
    before.flags = 0x0242; // IF and ZF
    for (uint16_t& half : before.upper)
        half = 0x0001;
    for (unsigned bit = 0; bit < 32; ++bit) {
        const auto change = model::ContractChange(1u << bit);
        if ((model::kEveryChange & change) == 0) continue;
        model::Registers after = before;
        model::apply_contract_changes(change, *terms, after);
        EXPECT_EQ(differences(before, after), expected(change, c.service, c.answers))
            << c.name << ", change bit " << bit;
    }
}

INSTANTIATE_TEST_SUITE_P(Services, WorstDos, testing::ValuesIn(kServices), CaseName());

} // namespace
