// The shared records of DOS memory: far addresses, process headers and memory arena headers.
#pragma once

#include <stdint.h>

namespace platform {

// A real-mode address; the byte it names lies at segment * 16 + offset.
struct FarAddress {
    uint16_t segment;
    uint16_t offset;

    bool is_null() const { return segment == 0 && offset == 0; }
    FarAddress advanced(uint16_t bytes) const { return {segment, uint16_t(offset + bytes)}; }
};

constexpr uint16_t kParagraphBytes = 16;

// The 256-byte process header at the start of every program's memory block.
struct ProgramSegmentPrefix {
    static constexpr uint16_t kSizeBytes = 0x100;
    static constexpr uint16_t kBlockEndSegment = 0x02;    // first segment past the block
    static constexpr uint16_t kParentSegment = 0x16;      // process header of the parent
    static constexpr uint16_t kEnvironmentSegment = 0x2C; // the program's environment block
    static constexpr uint16_t kTailLength = 0x80;         // length of the command tail
    static constexpr uint16_t kTailText = 0x81;           // command tail, ended by CR
    static constexpr uint16_t kTailCapacity = 127;

    uint16_t segment;

    FarAddress at(uint16_t offset) const { return {segment, offset}; }
};

// The 16-byte header in front of every block of the DOS memory arena.
struct MemoryControlBlock {
    static constexpr uint8_t kSignatureMiddle = 'M';
    static constexpr uint8_t kSignatureLast = 'Z';
    static constexpr uint16_t kSignature = 0x00;      // 'M', or 'Z' for the last block
    static constexpr uint16_t kOwner = 0x01;          // owning process header, 0 when free
    static constexpr uint16_t kSizeParagraphs = 0x03; // block size, header excluded
    static constexpr uint16_t kName = 0x08;           // program name (DOS 4 and later)

    uint16_t segment;

    FarAddress at(uint16_t offset) const { return {segment, offset}; }
    uint16_t block_segment() const { return uint16_t(segment + 1); }
};

} // namespace platform
