// Real-mode accessors: far memory through FS, port input, and the program's own segment.
#pragma once

namespace platform {

// Compiled code takes DS = ES = SS, so other segments are reached only through FS.
inline uint8_t read_byte(FarAddress address) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
                 : "=q"(value)
                 : "r"(address.segment), "r"(uint32_t(address.offset))
                 : "memory");
    return value;
}

inline uint16_t read_word(FarAddress address) {
    uint16_t value;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %0"
                 : "=r"(value)
                 : "r"(address.segment), "r"(uint32_t(address.offset))
                 : "memory");
    return value;
}

inline void write_byte(FarAddress address, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%k1)"
                 :
                 : "r"(address.segment), "r"(uint32_t(address.offset)), "q"(value)
                 : "memory");
}

inline void write_word(FarAddress address, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%k1)"
                 :
                 : "r"(address.segment), "r"(uint32_t(address.offset)), "r"(value)
                 : "memory");
}

inline uint8_t read_port(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

// A .COM and our tiny-model .EXE both run with DS on their own process header.
inline ProgramSegmentPrefix own_process_header() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return {segment};
}

inline char* own_data(uint16_t offset) {
    return reinterpret_cast<char*>(uintptr_t(offset));
}

} // namespace platform
