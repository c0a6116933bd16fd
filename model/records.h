// What a run leaves behind for the caller to check.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/memory.h"
#include "model/registers.h"

namespace model {

// What a program handed DOS function 4Bh (load and execute).
struct ExecRequest {
    std::string path;       // the bytes before its NUL
    uint16_t environment;   // the parameter block's segment; 0 asks for a copy of the caller's
    std::string tail;       // the length byte, the text and the byte after it
    std::string fcb1, fcb2; // the 16 bytes at each file control block pointer
};

struct ResizeRequest {
    uint16_t segment;
    uint16_t paragraphs;
    bool granted;
};

struct ServiceCall {
    uint8_t number;
    uint16_t ax;
};

// Everything a run leaves behind for the caller to check.
struct Records {
    std::map<uint16_t, std::string> output;
    bool terminated = false;
    uint8_t exit_status = 0;
    bool ended_through_int20 = false;
    std::string fault; // empty unless the run faulted
    unsigned mouse_resets = 0;
    std::vector<uint8_t> selected_disks;
    std::vector<ResizeRequest> resize_requests;
    std::vector<ServiceId> service_calls;      // every call of a service, in order
    std::vector<ServiceCall> unknown_services; // each also ends the run, unless expected
    std::vector<MemoryRange> stray_writes;
    std::vector<ExecRequest> exec_requests;
    Registers exit_registers{}; // as the program called function 4Ch

    // The first fault is the one that tells what went wrong; the rest follow from it.
    void note_fault(std::string message) {
        if (fault.empty()) fault = std::move(message);
    }
};

} // namespace model
