// The modelled PC's bytes, and the check that keeps a record of where the program wrote outside
// its own memory.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dos_layout/dos_layout.h"

namespace model {

constexpr uint32_t kMemorySize = 0x110000; // 1 MiB plus the area reachable above it in real mode

constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset;
}

struct MemoryRange {
    uint32_t address;
    uint32_t size;
};

class Memory {
public:
    // Whether [address, address + size) is the running program's own memory, as DOS sees it.
    using OwnerRule = std::function<bool(uint32_t address, uint32_t size)>;

    // Writes outside the program's memory go to `strays`.
    explicit Memory(std::vector<MemoryRange>& strays);

    uint8_t* data() { return bytes_.data(); }
    uint8_t read_byte(uint32_t address) const { return bytes_.at(address); }
    uint16_t read_word(uint32_t address) const;
    void write_byte(uint32_t address, uint8_t value) { bytes_.at(address) = value; }
    void write_word(uint32_t address, uint16_t value);
    void write_bytes(uint32_t address, std::string_view bytes);
    std::string read_bytes(uint32_t address, uint32_t count) const;
    void fill(uint32_t begin, uint32_t end, uint8_t value);

    // A field of the record at `segment`:0000, in the field's own width; an area of bytes as a
    // string of its length.
    template <class Value, uint16_t Offset>
    auto read_field(uint16_t segment, dos_layout::Field<Value, Offset>) const {
        const uint32_t at = linear(segment, Offset);
        if constexpr (std::is_array_v<Value>)
            return read_bytes(at, sizeof(Value));
        else if constexpr (sizeof(Value) == 1)
            return Value(read_byte(at));
        else
            return Value(read_word(at));
    }
    template <class Value, uint16_t Offset>
    requires(!std::is_array_v<Value>) void write_field(
        uint16_t segment, dos_layout::Field<Value, Offset>,
        typename dos_layout::Field<Value, Offset>::Type value) {
        if constexpr (sizeof(Value) == 1)
            write_byte(linear(segment, Offset), value);
        else
            write_word(linear(segment, Offset), value);
    }
    // A record of words as DOS lays it out at `address` (the host is little-endian, as the PC).
    template <class Record> Record read_record(uint32_t address) const {
        static_assert(std::endian::native == std::endian::little);
        Record record;
        std::memcpy(&record, read_bytes(address, sizeof record).data(), sizeof record);
        return record;
    }
    // An area's first bytes; more than the area holds is the model's error.
    template <class Value, uint16_t Offset>
    requires std::is_array_v<Value>
    void write_field(uint16_t segment, dos_layout::Field<Value, Offset>, std::string_view bytes) {
        if (bytes.size() > sizeof(Value))
            throw std::logic_error("more bytes than a field at offset " + std::to_string(Offset) +
                                   " holds");
        write_bytes(linear(segment, Offset), bytes);
    }
    // The interrupt vector table at 0000:0000, read by the CPU and by DOS's functions 25h and 35h.
    dos_layout::FarAddress vector(uint8_t number) const;
    void set_vector(uint8_t number, dos_layout::FarAddress target);

    void set_owner_rule(OwnerRule rule) { owner_rule_ = std::move(rule); }
    // Writes the program may make besides those into its own memory, as [begin, end).
    void allow_writes(uint32_t begin, uint32_t end) { allowed_.push_back({begin, end - begin}); }
    // Called for every write the program's code makes; keeps those outside its memory.
    void note_program_write(uint32_t address, uint32_t size);

private:
    bool program_may_write(uint32_t address, uint32_t size) const;

    std::vector<uint8_t> bytes_;
    std::vector<MemoryRange> allowed_;
    OwnerRule owner_rule_;
    std::vector<MemoryRange>& strays_;
};

} // namespace model
