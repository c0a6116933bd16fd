// Every DOS, BIOS and mouse driver service the tools call, one line each: how it is called and
// what it answers in. Both backends issue a service from its line alone (call<S>, backend.h), the
// typed functions of platform/services.h are written over those calls, and the modelled PC's rows
// are checked against the lines when the model is compiled. Freestanding, as dos_layout.h.
#pragma once

#include "dos_layout/dos_layout.h"

namespace platform {

// The registers of a call, a bit each; a byte register is half of its word's bits.
enum ServiceRegister : uint16_t {
    kAl = 1u << 0,
    kAh = 1u << 1,
    kAx = kAl | kAh,
    kBl = 1u << 2,
    kBh = 1u << 3,
    kBx = kBl | kBh,
    kCl = 1u << 4,
    kCh = 1u << 5,
    kCx = kCl | kCh,
    kDl = 1u << 6,
    kDh = 1u << 7,
    kDx = kDl | kDh,
    kSi = 1u << 8,
    kDi = 1u << 9,
    kEs = 1u << 10,
};

// What the carry flag on return means.
enum class Carry : uint8_t {
    kNothing,  // the service leaves no word on it
    kRefusal,  // set: refused, AX the DOS error code
    kNoAnswer, // set: refused, which the call reads as an AL of 0
};

// How the DOS programs issue a service: whichever makes the tools smaller, measured.
enum class Form : uint8_t {
    kDeclared, // every register the service may change is declared to the compiler
    kKept,     // all registers kept around the INT, the answers carried past them in FS and GS
    kOwn,      // a form of its own in platform/dos/backend.h: the service may leave SS:SP elsewhere
};

// The registers a service is loaded with whatever the caller passes: its function and form.
struct Selection {
    uint16_t sets; // ServiceRegister bits
    uint16_t ax, bx;
};

constexpr Selection none() {
    return {0, 0, 0};
}
constexpr Selection ah(uint8_t function) {
    return {kAh, uint16_t(function << 8), 0};
}
constexpr Selection ax(uint16_t function) {
    return {kAx, function, 0};
}
constexpr Selection ah_bl(uint8_t function, uint8_t form) {
    return {kAh | kBl, uint16_t(function << 8), form};
}
constexpr Selection ax_bx(uint16_t function, uint16_t form) {
    return {kAx | kBx, function, form};
}

struct Service {
    const char* name;
    uint8_t interrupt;
    Selection selection;
    uint16_t takes;   // the registers the caller's arguments go in
    uint16_t answers; // the registers the service answers in
    Carry carry;
    Form form;

    constexpr bool takes_any(uint16_t registers) const { return (takes & registers) != 0; }
    constexpr bool answers_any(uint16_t registers) const { return (answers & registers) != 0; }
    constexpr bool sets_any(uint16_t registers) const { return (selection.sets & registers) != 0; }
};

// The registers of a call as words, both what it is given and what it answers; a byte register
// is a byte of its word. The carry flag as the service left it.
struct ServiceRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, es = 0;
    bool carry = false;
};

// The registers an argument can go in, in the order that call<> (each backend's) takes the
// arguments.
constexpr uint16_t kArgumentRegisters[] = {kAx, kBx, kCx, kDx, kSi, kDi, kEs};

// Where the argument for register `word` is among those of `service`, or -1 if it takes none.
constexpr int argument_index(const Service& service, uint16_t word) {
    int index = 0;
    for (const uint16_t each : kArgumentRegisters) {
        if (each == word) return service.takes_any(word) ? index : -1;
        index += service.takes_any(each);
    }
    return -1;
}

constexpr int argument_count(const Service& service) {
    int count = 0;
    for (const uint16_t each : kArgumentRegisters)
        count += service.takes_any(each);
    return count;
}

constexpr uint8_t kDos = dos_layout::kDosInterrupt;
constexpr uint8_t kVideo = dos_layout::kVideoInterrupt;
constexpr uint8_t kEquipment = dos_layout::kEquipmentInterrupt;
constexpr uint8_t kMemory = dos_layout::kMemorySizeInterrupt;
constexpr uint8_t kMouse = dos_layout::kMouseInterrupt;

// The lines: the constant's name, then the Service's fields. A line is all a new service needs
// here; its typed function goes into platform/services.h.
// clang-format off
#define PLATFORM_SERVICE_LINES(LINE)                                                                                                       \
    /*   constant             name                   INT     selection          takes             answers     carry             form   */ \
    LINE(kDisplayString,      "display string",      kDos,   ah(0x09),          kDx,              kAl,        Carry::kNothing,  Form::kDeclared) \
    LINE(kSelectDisk,         "select disk",         kDos,   ah(0x0E),          kDl,              kAl,        Carry::kNothing,  Form::kDeclared) \
    LINE(kCurrentDrive,       "current drive",       kDos,   ah(0x19),          0,                kAl,        Carry::kNothing,  Form::kDeclared) \
    LINE(kParseFileName,      "parse file name",     kDos,   ax(0x2901),        kSi | kDi,        kAl | kSi,  Carry::kNothing,  Form::kDeclared) \
    LINE(kWriteHandle,        "write handle",        kDos,   ah(0x40),          kBx | kCx | kDx,  kAx,        Carry::kRefusal,  Form::kDeclared) \
    LINE(kLogicalDriveMap,    "logical drive map",   kDos,   ax_bx(0x440E, 0),  0,                kAx,        Carry::kNoAnswer, Form::kDeclared) \
    LINE(kCurrentDirectory,   "current directory",   kDos,   ah(0x47),          kDl | kSi,        kAx,        Carry::kRefusal,  Form::kKept)     \
    LINE(kResizeBlock,        "resize block",        kDos,   ah(0x4A),          kBx | kEs,        kAx | kBx,  Carry::kRefusal,  Form::kKept)     \
    LINE(kLoadAndExecute,     "load and execute",    kDos,   ax(0x4B00),        kBx | kDx,        kAx,        Carry::kRefusal,  Form::kOwn)      \
    LINE(kDisplayCombination, "display combination", kVideo, ax(0x1A00),        0,                kAl | kBx,  Carry::kNothing,  Form::kDeclared) \
    LINE(kEgaInformation,     "EGA information",     kVideo, ah_bl(0x12, 0x10), 0,                kBx | kCx,  Carry::kNothing,  Form::kDeclared) \
    LINE(kEquipmentWord,      "equipment word",      kEquipment, none(),        0,                kAx,        Carry::kNothing,  Form::kDeclared) \
    LINE(kMemorySize,         "memory size",         kMemory, none(),           0,                kAx,        Carry::kNothing,  Form::kDeclared) \
    LINE(kMouseReset,         "mouse reset",         kMouse, ax(0x0000),        0,                kAx | kBx,  Carry::kNothing,  Form::kOwn)
// clang-format on

#define PLATFORM_SERVICE_CONSTANT(constant, ...) inline constexpr Service constant{__VA_ARGS__};
PLATFORM_SERVICE_LINES(PLATFORM_SERVICE_CONSTANT)
#undef PLATFORM_SERVICE_CONSTANT

// A register holds the line's selection or an argument, never both.
#define PLATFORM_SERVICE_CHECK(constant, ...)                                                      \
    static_assert((constant.selection.sets & constant.takes) == 0,                                 \
                  #constant ": a register both selected and taken");
PLATFORM_SERVICE_LINES(PLATFORM_SERVICE_CHECK)
#undef PLATFORM_SERVICE_CHECK

// Every line, for what goes over all of them: the model's check and the test programs.
#define PLATFORM_SERVICE_ADDRESS(constant, ...) &constant,
inline constexpr const Service* kServices[] = {PLATFORM_SERVICE_LINES(PLATFORM_SERVICE_ADDRESS)};
#undef PLATFORM_SERVICE_ADDRESS

} // namespace platform
