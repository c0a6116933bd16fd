// The modelled PC's bytes and the check of the program's writes.
#include "model/memory.h"

#include <algorithm>

#include "dos_layout/dos_layout.h"

namespace model {

namespace {

using dos_layout::InterruptVector;

// A program gone wild can write everywhere; the first ones tell the story.
constexpr size_t kMaxStrayWrites = 1024;

} // namespace

// Keeps a reference to the caller's vector, so that vector must outlive this object; Machine
// declares its records before its memory for this.
Memory::Memory(std::vector<MemoryRange>& strays) : bytes_(kMemorySize, 0), strays_(strays) {}

// Low byte first, as on the PC. No wrap at the top: a word at 10FFFFh makes at() throw for its
// second byte.
uint16_t Memory::read_word(uint32_t address) const {
    return uint16_t(read_byte(address) | read_byte(address + 1) << 8);
}

void Memory::write_word(uint32_t address, uint16_t value) {
    write_byte(address, uint8_t(value));
    write_byte(address + 1, uint8_t(value >> 8));
}

void Memory::write_bytes(uint32_t address, std::string_view bytes) {
    for (char c : bytes)
        write_byte(address++, static_cast<uint8_t>(c));
}

std::string Memory::read_bytes(uint32_t address, uint32_t count) const {
    std::string bytes;
    for (uint32_t i = 0; i < count; ++i)
        bytes += static_cast<char>(read_byte(address + i));
    return bytes;
}

// `end` is exclusive. Nothing here checks the range, unlike write_byte, so callers must keep begin
// <= end <= kMemorySize.
void Memory::fill(uint32_t begin, uint32_t end, uint8_t value) {
    std::fill(bytes_.begin() + begin, bytes_.begin() + end, value);
}

dos_layout::FarAddress Memory::vector(uint8_t number) const {
    const uint32_t at = number * InterruptVector::kBytes;
    return {read_word(at + InterruptVector::kSegment.offset),
            read_word(at + InterruptVector::kOffset.offset)};
}

void Memory::set_vector(uint8_t number, dos_layout::FarAddress target) {
    const uint32_t at = number * InterruptVector::kBytes;
    write_word(at + InterruptVector::kOffset.offset, target.offset);
    write_word(at + InterruptVector::kSegment.offset, target.segment);
}

// The write must lie wholly inside the program's memory or inside one allowed range; one that
// straddles two adjoining ranges is refused.
bool Memory::program_may_write(uint32_t address, uint32_t size) const {
    if (owner_rule_ && owner_rule_(address, size)) return true;
    return std::any_of(allowed_.begin(), allowed_.end(), [&](const MemoryRange& range) {
        return address >= range.address && address + size <= range.address + range.size;
    });
}

void Memory::note_program_write(uint32_t address, uint32_t size) {
    if (program_may_write(address, size)) return;
    // A write starting where the last stray ended extends it, even once the list is full: bytes at
    // 500h, 501h and 502h become one range of size 3. Downward runs are not joined and take an
    // entry per write.
    if (!strays_.empty() && strays_.back().address + strays_.back().size == address)
        strays_.back().size += size;
    else if (strays_.size() < kMaxStrayWrites)
        strays_.push_back({address, size});
}

} // namespace model
