// REGKEEP.COM: calls every service of platform/service_table.h, each as the tools' calls issue
// it, with a distinct value in every register that compiled code may keep across the call, and
// prints a line a service: its name, then "kept" when every value survived, DS and ES still
// name the program's segment and DF is clear, or else the name of each that did not. Which of
// them the compiler keeps in a register across the call is its choice: it keeps each it has been
// told the call leaves alone. A word argument is the offset of a scratch area whose text is "$"
// (an empty text for 09h, a path "$" for EXEC), a byte argument 7Fh (a drive no DOS has); ES,
// where a service takes it, names another segment than the program's.
#include "dos_layout/dos_layout.h"
#include "platform/program.h"
#include "platform/services.h"
#include "platform/text_stream.h"

namespace {

using platform::Service;

char scratch[128];

// The argument for the `nth` register (in call<>'s order) that `service` takes.
template <const Service& S, int Nth> auto argument() {
    constexpr uint16_t word = [] {
        int index = 0;
        for (const uint16_t each : platform::kArgumentRegisters)
            if (S.takes_any(each) && index++ == Nth) return each;
        return uint16_t(0);
    }();
    constexpr bool low_only =
        (S.takes & word & (platform::kAh | platform::kBh | platform::kCh | platform::kDh)) == 0 &&
        word != platform::kSi && word != platform::kDi && word != platform::kEs;
    if constexpr (low_only)
        return uint8_t(0x7F);
    else
        return static_cast<char*>(scratch);
}

template <const Service& S> platform::ServiceRegisters issue() {
    constexpr int count = platform::argument_count(S);
    if constexpr (count == 0)
        return platform::call<S>();
    else if constexpr (count == 1)
        return platform::call<S>(argument<S, 0>());
    else if constexpr (count == 2)
        return platform::call<S>(argument<S, 0>(), argument<S, 1>());
    else
        return platform::call<S>(argument<S, 0>(), argument<S, 1>(), argument<S, 2>());
}

void report(bool kept, const char* name, bool& all) {
    if (kept) return;
    platform::write_text(platform::kStandardOutput, " ");
    platform::write_text(platform::kStandardOutput, name);
    all = false;
}

// Values no service answers with.
constexpr uint32_t kEax = 0xA1A2A3A4, kEbx = 0xB1B2B3B4, kEcx = 0xC1C2C3C4, kEdx = 0xD1D2D3D4,
                   kEsi = 0x51525354, kEdi = 0xD5D6D7D8, kEbp = 0xE1E2E3E4;

template <const Service& S> void check() {
    // Set before the values go in, so that nothing but the call lies between.
    scratch[0] = '$';
    for (unsigned i = 1; i < sizeof scratch; ++i)
        scratch[i] = 0;
    uint32_t eax = kEax, ebx = kEbx, ecx = kEcx, edx = kEdx, esi = kEsi, edi = kEdi;
    // Each value in its register here and again after the call; between the two, wherever the
    // compiler keeps it. EBP has no constraint of its own: a variable bound to it is only its
    // operand's register, and is then copied to one the compiler keeps like the others.
    register uint32_t ebp_before asm("ebp") = kEbp;
    asm volatile(""
                 : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx), "+S"(esi), "+D"(edi),
                   "+r"(ebp_before));
    uint32_t ebp = ebp_before;
    issue<S>();
    register uint32_t ebp_after asm("ebp") = ebp;
    asm volatile(""
                 : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx), "+S"(esi), "+D"(edi),
                   "+r"(ebp_after));
    ebp = ebp_after;
    uint16_t ds, es, ss;
    uint32_t flags;
    asm volatile("movw %%ds, %0\n\tmovw %%es, %1\n\tmovw %%ss, %2\n\tpushfl\n\tpopl %3"
                 : "=r"(ds), "=r"(es), "=r"(ss), "=r"(flags));
    platform::write_text(platform::kStandardOutput, S.name);
    platform::write_text(platform::kStandardOutput, ":");
    bool all = true;
    report(eax == kEax, "EAX", all);
    report(ebx == kEbx, "EBX", all);
    report(ecx == kEcx, "ECX", all);
    report(edx == kEdx, "EDX", all);
    report(esi == kEsi, "ESI", all);
    report(edi == kEdi, "EDI", all);
    report(ebp == kEbp, "EBP", all);
    report(ds == ss, "DS", all);
    report(es == ss, "ES", all);
    report((flags & dos_layout::kDirectionFlag) == 0, "DF", all);
    platform::write_text(platform::kStandardOutput, all ? " kept\n" : "\n");
}

template <unsigned I = 0> void check_from() {
    if constexpr (I < sizeof platform::kServices / sizeof *platform::kServices) {
        check<*platform::kServices[I]>();
        check_from<I + 1>();
    }
}

} // namespace

int16_t program_main() {
    check_from();
    return 0;
}
