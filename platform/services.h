// The DOS, BIOS and memory services that the tools call; each backend provides them.
#pragma once

#include "platform/types.h"

namespace platform {

// Registers handed to and returned by a software interrupt. The words are kept in the slot order
// of InterruptRegisters so that the two records convert in a loop.
struct CpuRegisters {
    enum Word : uint8_t { kDs, kEs, kSi, kDi, kAx, kBx, kCx, kDx, kWordCount };
    uint16_t words[kWordCount];

    uint16_t& operator[](Word word) { return words[word]; }
};

// Issues software interrupt `number` with `regs` loaded; a DS or ES of 0 leaves that segment
// register as the caller has it. Afterwards `regs` holds what the handler left, except `ds`,
// which holds the caller's own data segment. Returns true when the handler set the carry flag.
bool software_interrupt(uint8_t number, CpuRegisters& regs);

uint8_t read_byte(FarAddress address);
uint16_t read_word(FarAddress address);
void write_byte(FarAddress address, uint8_t value);
void write_word(FarAddress address, uint16_t value);

uint8_t read_port(uint16_t port);

ProgramSegmentPrefix own_process_header();

// The bytes from `offset` of the program's own data segment, which is its process header's: in
// real mode simply the near address.
char* own_data(uint16_t offset);

constexpr uint16_t kStandardOutput = 1;
constexpr uint16_t kStandardError = 2;

// DOS function 40h (write); returns the count written, or -1 when DOS refused.
int16_t write_handle(uint16_t handle, const char* bytes, uint16_t count);

} // namespace platform

#include "backend.h"
