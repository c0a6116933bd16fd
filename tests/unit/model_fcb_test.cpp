// The model's file-name parser, as DOSBox's function 29h and its shell answered (measured).
#include "model/fcb.h"

#include <gtest/gtest.h>

#include "model/loader.h"
#include "model/machine.h"
#include "tests/case_name.h"

namespace {

// Only C: and Z: exist, as in the DOSBox the answers were measured on.
bool dosbox_drive(uint8_t drive) {
    // Drive numbers count from 0 here, so 2 is C: and 25 is Z:. The first byte of the parsed
    // fields counts from 1 instead and keeps 0 for the default drive, which is why "c:" is asked
    // about as 2 but stored as 3.
    return drive == 2 || drive == 25;
}

// A zero drive byte and eleven blanks, the result expected when no name is found. The zero needs
// the count constructor, since a literal beginning with \0 would give an empty string.
const std::string kBlank = std::string(1, '\0') + std::string(11, ' ');

// The caller pads the text to eleven characters, eight of name and three of extension. Nothing
// checks the length, so a literal padded wrongly shows up as a failed comparison.
std::string fields(uint8_t drive, const std::string& name_and_extension) {
    return std::string(1, char(drive)) + name_and_extension;
}

struct ParseCase {
    const char* name;
    std::string text;
    std::string fields; // the twelve bytes
    // Characters passed from the start of the text, counting skipped blanks, a separator and the
    // drive: " NAME.BAT" gives 1 + 4 + 1 + 3 = 9.
    size_t consumed;
    // 0 without wildcards, 1 with them, 0xFF for a drive that is not valid. The drive outranks the
    // wildcards: "a:*.t?t" expects 0xFF although its fields are full of question marks.
    uint8_t result;
};

// Failure messages name the case instead of printing its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// The plain tests below share this suite name without using the fixture. The prefix of the
// instantiation keeps the parameterised ones apart as Texts/FcbParse.
class FcbParse : public testing::TestWithParam<ParseCase> {};

TEST_P(FcbParse, ParseFcbName_AsDosboxDoes) {
    const ParseCase& c = GetParam();
    const model::FcbName parsed =
        model::parse_fcb_name(c.text, model::kSkipLeadingSeparator, dosbox_drive);
    // Building the string from iterators keeps the zero drive byte, which a C string would end at.
    EXPECT_EQ(std::string(parsed.fields.begin(), parsed.fields.end()), c.fields);
    EXPECT_EQ(parsed.consumed, c.consumed);
    EXPECT_EQ(parsed.result, c.result);
}

// The consumed count shows where parsing stops. In "ab*d.e*" the star fills the name with question
// marks and parsing ends at "d", after 3 characters, so the extension stays blank.
// "longfilename.extension" stops after 8 and leaves "name.extension" unread. The literals with
// \xe9 and \x01 are split because a following "B" would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, FcbParse,
    testing::Values(
        ParseCase{"SwitchStopsAtOnce", "/c NAME.BAT", kBlank, 0, 0},
        ParseCase{"LeadingBlank", " NAME.BAT", fields(0, "NAME    BAT"), 9, 0},
        ParseCase{"Empty", "", kBlank, 0, 0},
        ParseCase{"DriveNotValid", "a:foo.txt rest", fields(0, "FOO     TXT"), 9, 0xFF},
        ParseCase{"DriveNotValidWithWildcards", "a:*.t?t", fields(0, "????????T?T"), 7, 0xFF},
        ParseCase{"DriveValid", "c:", fields(3, "           "), 2, 0},
        ParseCase{"DriveAndExtension", "c:.x", fields(3, "        X  "), 4, 0},
        ParseCase{"OneSeparatorThenBlanks", ". x", fields(0, "X          "), 3, 0},
        ParseCase{"CommaSkipped", ",x", fields(0, "X          "), 2, 0},
        ParseCase{"EqualsSkipped", "=x", fields(0, "X          "), 2, 0},
        ParseCase{"SecondSeparatorStops", ";;x", kBlank, 1, 0},
        ParseCase{"BlanksThenCommaStops", "  ,  bar", kBlank, 2, 0},
        ParseCase{"BlankTabThenColonStops", " \t:x", kBlank, 2, 0},
        ParseCase{"DotThenExtension", "..x", fields(0, "        X  "), 3, 0},
        ParseCase{"AllWildcards", "*.*", fields(0, "???????????"), 3, 1},
        ParseCase{"StarEndsTheName", "ab*d.e*", fields(0, "AB??????   "), 3, 1},
        ParseCase{"StarInExtension", "ab.c*d", fields(0, "AB      C??"), 5, 1},
        ParseCase{"QuestionMark", "a?b.c", fields(0, "A?B     C  "), 5, 1},
        ParseCase{"NameStopsAfterEight", "longfilename.extension", fields(0, "LONGFILE   "), 8, 0},
        ParseCase{"ExtensionStopsAfterThree", "long.extension", fields(0, "LONG    EXT"), 8, 0},
        ParseCase{"SecondDotEnds", "a.b.c", fields(0, "A       B  "), 3, 0},
        ParseCase{"LowerCaseOnlyUpperCased",
                  "a\xe9"
                  "b\x7f",
                  fields(0, "A\xe9"
                            "B\x7f    "
                            "   "),
                  4, 0},
        ParseCase{"BackslashIsNoTerminator", "A\\B", fields(0, "A\\B        "), 3, 0},
        ParseCase{"ControlByteStops",
                  "A\x01"
                  "B",
                  fields(0, "A          "), 1, 0}),
    CaseName());

TEST(FcbParse, ParseFcbName_EveryTerminatorEndsTheName) {
    // The dot is absent because it starts the extension instead of ending the parse. A count of 2
    // shows that the terminator itself is left unread.
    for (char terminator : std::string("\"/[]:|<>+=;, \t\r")) {
        const model::FcbName parsed = model::parse_fcb_name(
            std::string("AB") + terminator + "C", model::kSkipLeadingSeparator, dosbox_drive);
        EXPECT_EQ(std::string(parsed.fields.begin(), parsed.fields.end()), fields(0, "AB         "))
            << "terminator " << int(terminator);
        EXPECT_EQ(parsed.consumed, 2u) << "terminator " << int(terminator);
    }
}

TEST(FcbParse, ParseFcbName_WithoutSkippingSeparators) {
    // With no control bits the comma ends an empty name at once, whereas the CommaSkipped case
    // reads X from the same text.
    const model::FcbName parsed = model::parse_fcb_name(",x", 0, dosbox_drive);
    EXPECT_EQ(std::string(parsed.fields.begin(), parsed.fields.end()), kBlank);
    EXPECT_EQ(parsed.consumed, 0u);
}

// The FCBs of a loaded program's process header, from its tail, as DOSBox's shell filled them.
TEST(FcbParse, FillPspFcbs_FromTheTail) {
    struct Case {
        const char* name;
        std::string tail;
        std::string fcb1, fcb2;
    };
    // The second name is read from where the first stopped, not from the next word: "
    // long.extension q:z" leaves "ension q:z", hence ENSION. Blanks are skipped but separators are
    // not, so after "x.y" the comma blocks the second name.
    const Case cases[] = {
        {"no tail", "", kBlank, kBlank},
        {"two names", " a.txt b.txt", fields(0, "A       TXT"), fields(0, "B       TXT")},
        {"a switch", " /c x.bat", kBlank, kBlank},
        {"drives and wildcards", " c:*.* d:foo.bar", fields(3, "???????????"),
         fields(0, "FOO     BAR")},
        {"leading comma", " ,x y", kBlank, kBlank},
        {"second from where the first stopped", " long.extension q:z", fields(0, "LONG    EXT"),
         fields(0, "ENSION     ")},
        {"stopped at a slash", " a/b c", fields(0, "A          "), kBlank},
        {"comma not skipped for the second", " x.y,z.w", fields(0, "X       Y  "), kBlank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::MachineConfig config;
        // The same two drives as dosbox_drive, so d: in the cases is not valid and leaves a drive
        // byte of 0.
        config.valid_drives = {2, 25};
        config.drive_letters = 26;
        model::Machine machine(config);
        // The fill covers 5Ch to 7Fh, up to the command tail at 80h. The zeros expected behind
        // each twelve bytes must therefore have been written, not found there.
        machine.memory().write_bytes(model::linear(0x1000, 0x5C), std::string(36, '\xEE'));
        model::fill_psp_fcbs(machine.memory(), machine.dos(), 0x1000, c.tail);
        const std::string zeros(4, '\0');
        EXPECT_EQ(machine.memory().read_bytes(model::linear(0x1000, 0x5C), 16), c.fcb1 + zeros);
        EXPECT_EQ(machine.memory().read_bytes(model::linear(0x1000, 0x6C), 16), c.fcb2 + zeros);
    }
}

// Function 29h through the register face: twelve bytes at ES:DI, SI behind the name, AL.
TEST(FcbParse, Service_RegistersInAndOut) {
    model::Machine machine;
    machine.memory().write_bytes(model::linear(0x1000, 0x10), std::string(" c:*.txt rest\r", 14));
    machine.memory().write_bytes(model::linear(0x2000, 0x20), std::string(16, '\xEE'));
    model::Registers regs{};
    // AH selects function 29h and AL = 1 asks for a leading separator to be skipped.
    regs.ax = 0x2901;
    regs.ds = 0x1000;
    regs.si = 0x10;
    regs.es = 0x2000;
    regs.di = 0x20;
    machine.issue_without_cpu(0x21, regs);
    // AL now holds the result. It is 1 for the wildcards, which happens to equal the control byte
    // passed in.
    EXPECT_EQ(regs.ax, 0x2901);
    // " c:*.txt" is eight characters, so SI ends on the blank before "rest".
    EXPECT_EQ(regs.si, 0x10 + 8);
    EXPECT_EQ(regs.di, 0x20);
    EXPECT_EQ(regs.es, 0x2000);
    // The service writes twelve bytes only, so the last four keep their fill.
    EXPECT_EQ(machine.memory().read_bytes(model::linear(0x2000, 0x20), 16),
              fields(3, "????????TXT") + std::string(4, '\xEE'));
    EXPECT_TRUE(machine.records().unknown_services.empty());
}

TEST(FcbParse, Loader_FillsTheProgramsFcbsFromItsTail) {
    model::Machine machine;
    const model::Registers start = model::load_program(machine, {0xC3}, " c:one.txt two");
    EXPECT_EQ(machine.memory().read_bytes(model::linear(start.ds, 0x5C), 32),
              fields(3, "ONE     TXT") + std::string(4, '\0') + fields(0, "TWO        ") +
                  std::string(4, '\0'));
}

// The twelve bytes are the program's own writes: an area outside its memory is a stray write.
TEST(FcbParse, Service_AreaOutsideTheProgramIsAStrayWrite) {
    for (const bool inside : {true, false}) {
        model::Machine machine;
        const model::Registers start = model::load_program(machine, {0xC3}, "");
        model::Registers regs{};
        regs.ax = 0x2901;
        regs.ds = start.ds;
        // Offset 81h is the first character of the tail, behind its length byte.
        regs.si = 0x81;
        // 10h paragraphs are 256 bytes, which puts the area below the program's process header.
        regs.es = inside ? start.ds : uint16_t(start.ds - 0x10);
        regs.di = 0x5C;
        machine.issue_without_cpu(0x21, regs);
        // One comparison covers both directions: no stray write inside, at least one outside.
        EXPECT_EQ(machine.records().stray_writes.empty(), inside)
            << (inside ? "inside" : "outside");
    }
}

TEST(FcbParse, Service_ControlBitsTheModelLacksAreUnknown) {
    // 03h combines the supported bit 0 with an unsupported one, so a known bit must not hide an
    // unknown one.
    for (uint8_t control : {0x02, 0x04, 0x08, 0x03}) {
        // A fresh machine for each value keeps the count of recorded services at one.
        model::Machine machine;
        model::Registers regs{};
        regs.ax = uint16_t(0x2900 | control);
        regs.ds = regs.es = 0x1000;
        machine.issue_without_cpu(0x21, regs);
        EXPECT_EQ(machine.records().unknown_services.size(), 1u) << "AL " << int(control);
    }
}

} // namespace
