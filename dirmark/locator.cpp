// Finds the parent command interpreter's environment block in the DOS memory arena and measures it.
#include "dirmark/locator.h"

#include "dos_layout/dos_layout.h"
#include "platform/services.h"

namespace dirmark {

using dos_layout::MemoryControlBlock;

ParentEnvironment parent_environment;

namespace {

// 512 KB: more than any DOS can give, so DOS answers with the largest size the block can have.
constexpr uint16_t kLargestRequest = 0x8000;
// From 1000h paragraphs on, the byte count no longer fits 16 bits; this many whole paragraphs do.
constexpr uint16_t kLargestCapacity = 0xfff0;

uint16_t parent_segment() {
    return platform::own_header(dos_layout::ProgramSegmentPrefix::kParentSegment);
}

// A block's size in bytes, as far as 16 bits hold whole paragraphs.
uint16_t bytes_of(uint16_t paragraphs) {
    return paragraphs >= kLargestCapacity / dos_layout::kParagraphBytes
               ? kLargestCapacity
               : uint16_t(paragraphs * dos_layout::kParagraphBytes);
}

MemoryControlBlock header_of(uint16_t block_segment) {
    return {uint16_t(block_segment - 1)};
}

// DOS function 4Ah on the parent's block; `paragraphs` goes in as the request and comes back as
// DOS's answer, and the result is DOS's error code, 0 when it granted the request. A DOS that makes
// the caller the owner of a resized block (DOSBox does) would leave the parent's environment to a
// process that is about to end, and a DOS that frees an ended process's memory would free it: the
// owner is written back.
uint16_t resize_environment(uint16_t segment, uint16_t& paragraphs) {
    const dos_layout::ResizeAnswer answer = platform::resize_block(segment, paragraphs);
    paragraphs = answer.paragraphs;
    platform::write_field(header_of(segment), MemoryControlBlock::kOwner, parent_segment());
    return answer.error;
}

// The bytes of the list in the block at `segment`, up to and including the empty string that
// closes it, found within `limit` bytes; 0 when it has no end there. `strict` also asks that
// each string be a name of one or more bytes, '=' and a value, with no byte below 20h: what the
// interpreter keeps, unlike anything else it may own. A block whose first byte is NUL is an empty
// list, as DOS and the interpreter read it.
uint16_t list_bytes(uint16_t segment, uint16_t limit, bool strict) {
    // Where in a string the scan is: at its start, in its name, past its '='.
    enum : uint8_t { kStart, kName, kValue } part = kStart;
    for (uint16_t offset = 0; offset < limit; ++offset) {
        const uint8_t c = platform::read_byte({segment, offset});
        if (c == 0) {
            if (part == kStart) return uint16_t(offset + 1);
            if (strict && part != kValue) return 0;
            part = kStart;
        } else if (strict && (c < ' ' || (c == '=' && part == kStart))) {
            return 0;
        } else if (c == '=') {
            part = kValue;
        } else if (part == kStart) {
            part = kName;
        }
    }
    return 0;
}

// Keeps the block after `header` as the parent's environment, with the bytes its header gives
// it; one that the walk found must hold a list.
uint16_t take(MemoryControlBlock header, bool walked) {
    const uint16_t bytes =
        bytes_of(platform::read_field(header, MemoryControlBlock::kSizeParagraphs));
    if (walked && list_bytes(header.block_segment(), bytes, true) == 0) return 0;
    parent_environment = {header.block_segment(), bytes};
    return header.block_segment();
}

} // namespace

// The block the parent's process header names, when the arena says it is the parent's. A DOS 2
// primary interpreter leaves that field 0, and then only the arena tells: the first block above
// the parent's own that the parent owns, when it holds a list (FreeCOM owns a block of messages
// above its own, and keeps its variables elsewhere).
uint16_t find_parent_environment() {
    if (parent_environment.environment_segment != 0) return parent_environment.environment_segment;
    const uint16_t parent = parent_segment();
    const uint16_t named =
        platform::read_field(dos_layout::ProgramSegmentPrefix{parent},
                             dos_layout::ProgramSegmentPrefix::kEnvironmentSegment);
    MemoryControlBlock header = header_of(named);
    auto signature = [&header] {
        return platform::read_field(header, MemoryControlBlock::kSignature);
    };
    auto owned_by_parent = [&header, parent] {
        return platform::read_field(header, MemoryControlBlock::kOwner) == parent;
    };
    const uint8_t named_signature = signature();
    if (named != 0 && owned_by_parent() &&
        (named_signature == MemoryControlBlock::kSignatureMiddle ||
         named_signature == MemoryControlBlock::kSignatureLast))
        return take(header, false);
    header = header_of(parent);
    if (signature() != MemoryControlBlock::kSignatureMiddle || !owned_by_parent()) return 0;
    for (;;) {
        const uint16_t next = uint16_t(
            header.segment + platform::read_field(header, MemoryControlBlock::kSizeParagraphs) + 1);
        // Sizes that wrap around 64 K segments would lead the walk in a circle.
        if (next <= header.segment) return 0;
        header.segment = next;
        if (signature() != MemoryControlBlock::kSignatureMiddle) return 0;
        if (owned_by_parent()) return take(header, true);
    }
}

uint16_t environment_capacity() {
    const uint16_t segment = find_parent_environment();
    if (segment == 0) return 0;
    const uint16_t size =
        platform::read_field(header_of(segment), MemoryControlBlock::kSizeParagraphs);
    uint16_t paragraphs = kLargestRequest;
    const uint16_t error = resize_environment(segment, paragraphs);
    // Granted (the memory after the block was free): the parent must not keep 512 KB for good.
    if (error == 0) {
        paragraphs = size;
        resize_environment(segment, paragraphs);
    }
    // Any other refusal means DOS found no block or a broken arena, and BX tells no size.
    if (error != 0 && error != dos_layout::kErrorNoMemory) return 0;
    return bytes_of(paragraphs);
}

namespace {

// Asks DOS for the block's capacity (a resize request) and gives the bytes in use: string by
// string to the empty one that closes the list, 0 when the list has no end within the block as
// the walk found it (a refused resize may have joined free memory to it, whose bytes are not
// strings of the list). A block whose first byte is NUL is an empty list, as DOS and the
// interpreter read it. Nothing but the segment is kept, so that every count is of the block as it
// is then, after the store's own edits: each used and each free asks DOS again, and the store
// asks three times for a new variable (find, then free and used to append), four for a replaced
// one and two for a deleted one.
uint16_t measure(uint16_t& capacity) {
    capacity = environment_capacity();
    const uint16_t limit =
        capacity < parent_environment.found_bytes ? capacity : parent_environment.found_bytes;
    return list_bytes(parent_environment.environment_segment, limit, false);
}

} // namespace

uint16_t environment_used() {
    uint16_t capacity;
    return measure(capacity);
}

uint16_t environment_free() {
    uint16_t capacity;
    const uint16_t used = measure(capacity);
    return used == 0 ? 0 : uint16_t(capacity - used);
}

} // namespace dirmark
