// DOS's and the PC BIOS's layouts and numbers, as both the programs and the modelled PC read
// them: the process header, file control blocks, the arena's block headers, the BIOS data area,
// the interrupt vectors, the FLAGS bits, the error codes and the interrupt numbers. Freestanding
// (no library but <stdint.h>), so that the programs built for DOS include it as the model does.
#pragma once

#include <stdint.h>

namespace dos_layout {

// A real-mode address; the byte it names lies at segment * 16 + offset.
struct FarAddress {
    uint16_t segment;
    uint16_t offset;

    bool is_null() const { return segment == 0 && offset == 0; }
    FarAddress advanced(uint16_t bytes) const { return {segment, uint16_t(offset + bytes)}; }
    bool operator==(const FarAddress&) const = default;
};

constexpr uint16_t kParagraphBytes = 16;

// A field of one of the records below: where it lies from the record's start and, through its
// type, how wide it is (a byte, a word, or an area of bytes).
template <typename Value, uint16_t Offset> struct Field {
    using Type = Value;
    static constexpr uint16_t offset = Offset;
    static constexpr uint16_t bytes = sizeof(Value);
};

// Drive byte, eight name and three extension characters: what function 29h writes.
constexpr uint8_t kFcbNameBytes = 12;
// The area a program hands over for one file control block, and each of the two in a process
// header.
constexpr uint8_t kFcbAreaBytes = 16;

// The 256-byte process header at the start of every program's memory block.
struct ProgramSegmentPrefix {
    static constexpr uint16_t kSizeBytes = 0x100;
    static constexpr uint16_t kParagraphs = kSizeBytes / kParagraphBytes;
    static constexpr uint16_t kTailCapacity = 127;
    static constexpr Field<uint8_t[2], 0x00> kTerminateCall{};     // INT 20h
    static constexpr Field<uint16_t, 0x02> kBlockEndSegment{};     // first segment past the block
    static constexpr Field<uint16_t, 0x16> kParentSegment{};       // process header of the parent
    static constexpr Field<uint8_t[20], 0x18> kHandles{};          // the job file table
    static constexpr Field<uint16_t, 0x2C> kEnvironmentSegment{};  // the program's environment
    static constexpr Field<uint8_t[3], 0x50> kDosCall{};           // INT 21h, RETF
    static constexpr Field<uint8_t[kFcbAreaBytes], 0x5C> kFcb1{};  // first file control block
    static constexpr Field<uint8_t[kFcbAreaBytes], 0x6C> kFcb2{};  // second file control block
    static constexpr Field<uint8_t, 0x80> kTailLength{};           // length of the command tail
    static constexpr Field<char[kTailCapacity], 0x81> kTailText{}; // command tail, ended by CR

    uint16_t segment;
};

// The 16-byte header in front of every block of the DOS memory arena.
struct MemoryControlBlock {
    static constexpr uint8_t kSignatureMiddle = 'M';
    static constexpr uint8_t kSignatureLast = 'Z';
    static constexpr uint16_t kFreeOwner = 0;
    static constexpr Field<uint8_t, 0x00> kSignature{};       // 'M', or 'Z' for the last block
    static constexpr Field<uint16_t, 0x01> kOwner{};          // owning process header, 0 when free
    static constexpr Field<uint16_t, 0x03> kSizeParagraphs{}; // block size, header excluded
    static constexpr Field<char[8], 0x08> kName{};            // program name (DOS 4 and later)

    uint16_t segment;

    uint16_t block_segment() const { return uint16_t(segment + 1); }
};

// The fields of the BIOS data area that the BIOS keeps beside its answers to 11h, 12h and 10h.
struct BiosDataArea {
    static constexpr uint16_t kSegment = 0x0040;
    static constexpr Field<uint16_t, 0x10> kEquipment{}; // the equipment word, as 11h answers
    static constexpr Field<uint16_t, 0x13> kMemoryKb{};  // conventional memory, as 12h answers
    static constexpr Field<uint8_t, 0x49> kVideoMode{};  // the current video mode
    static constexpr Field<uint16_t, 0x63> kCrtcPort{};  // the display controller's index port

    uint16_t segment = kSegment;
};

// Vector n of the interrupt vector table at 0000:0000, the address INT n jumps through: it lies
// at n * kBytes, its offset first, as DOS stores every far pointer.
struct InterruptVector {
    static constexpr uint16_t kBytes = 4;
    static constexpr Field<uint16_t, 0x00> kOffset{};
    static constexpr Field<uint16_t, 0x02> kSegment{};
};

// The FLAGS bits.
constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kTrapFlag = 0x0100;
constexpr uint16_t kInterruptFlag = 0x0200;
constexpr uint16_t kDirectionFlag = 0x0400;

// The DOS error codes, in AX with the carry flag set.
constexpr uint16_t kErrorInvalidFunction = 0x01;
constexpr uint16_t kErrorFileNotFound = 0x02;
constexpr uint16_t kErrorPathNotFound = 0x03;
constexpr uint16_t kErrorAccessDenied = 0x05;
constexpr uint16_t kErrorArenaTrashed = 0x07;
constexpr uint16_t kErrorNoMemory = 0x08;
constexpr uint16_t kErrorBadBlock = 0x09;
constexpr uint16_t kErrorBadEnvironment = 0x0A;
constexpr uint16_t kErrorBadFormat = 0x0B;
constexpr uint16_t kErrorInvalidDrive = 0x0F;

// The interrupts the tools issue, and the timer's.
constexpr uint8_t kTimerInterrupt = 0x08;
constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint8_t kEquipmentInterrupt = 0x11;
constexpr uint8_t kMemorySizeInterrupt = 0x12;
constexpr uint8_t kTerminateInterrupt = 0x20;
constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint8_t kMouseInterrupt = 0x33;

// The parameter block of DOS function 4B00h (load and execute), as DOS reads it; each far
// pointer lies as DOS stores one, offset first.
struct ExecParameterBlock {
    uint16_t environment_segment; // 0: a copy of the caller's
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};
static_assert(sizeof(ExecParameterBlock) == 14, "DOS reads the block at fixed offsets");

// What DOS function 4Ah (resize memory block) answers: error 0 when it granted the request, else
// the DOS error code; and the paragraphs in BX, on a refusal the largest the block could have.
struct ResizeAnswer {
    uint16_t error;
    uint16_t paragraphs;
};

} // namespace dos_layout
