// The configuration of a modelled PC: its devices, its DOS, and where the DOSes we measured
// differ.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"
#include "model/registers.h"

namespace model {

enum class VideoCard {
    kMda,
    kHgc,
    kCga,
    kEgaColor,
    kEgaMono,
    kEgaEnhanced,
    kVgaColor,
    kVgaMono,
    kMcga,        // analog colour display
    kMcgaMono,    // analog mono display
    kMcgaDigital, // digital colour display
    // An MDA, the active display, beside a VGA whose BIOS answers 1A00h (BL = 01h, BH = 08h)
    // and 12h for its own part.
    kMdaBesideVga,
};
enum class Cpu { k8086, k286, k386 };

// Where the DOSes we measured differ, each behaviour is a switch of its own; its default is what
// DOSBox does.
enum class ComStack {
    kSegmentTop, // DOSBox: SP = FFFEh whatever the size of the block
    kBlockTop,   // MS-DOS: SP at the top of a block smaller than 64 KB
};
enum class ResizeOwner {
    kCaller, // DOSBox: function 4Ah makes the calling process the block's owner
    kKept,   // MS-DOS: the owner stays as it was
};

class Machine;

struct MachineConfig {
    VideoCard video = VideoCard::kVgaColor;
    bool mouse = true;
    bool mouse_vector_null = false;       // no mouse driver ever touched vector 33h
    bool mouse_entry_at_offset_0 = false; // the driver's handler at offset 0000h of its segment
    // A video BIOS without function 1A00h or 12h/10h that still changes BX on it, as some do: BL
    // after 1A00h, BH after 12h/10h. By default BX stays as the program passed it.
    std::optional<uint8_t> bl_without_1a00h;
    std::optional<uint8_t> bh_without_12h;
    uint16_t memory_kb = 640;
    uint8_t dos_major = 5;
    uint8_t dos_minor = 0;
    Cpu cpu = Cpu::k386;
    ComStack com_stack = ComStack::kSegmentTop;
    ResizeOwner resize_owner = ResizeOwner::kCaller;
    std::vector<std::string> environment = {"COMSPEC=C:\\COMMAND.COM"}; // NAME=value, verbatim
    uint16_t parent_environment_bytes = 256; // room the interpreter keeps for its variables
    // The program may edit its parent's environment block, as DIRMARK does: up to the block's
    // size after the last resize request (at most FFF0h bytes) and the owner word of its header.
    bool writes_parent_environment = false;
    std::string program_path = "C:\\PROGRAM.COM";
    uint8_t current_drive = 2; // 0 = A:
    // Five letters, A: to E:, which the tests' drive tables are written for; DOSBox reports 26
    // (dosrun takes that).
    uint8_t drive_letters = 5;
    std::vector<uint8_t> valid_drives = {0, 2};
    // What function 44h, AL = 0Eh (get logical drive map) answers for a drive (0 = A:): AL, the
    // letter (1 = A:) that the drive's device goes by now when it has more than one, or 0 when it
    // has only this one. A drive not listed is invalid there (CF, AX = 0Fh). DOSBox answers C:
    // alone; FreeDOS and DOSBox-X answer 1 for both A: and B: of one floppy drive.
    std::map<uint8_t, uint8_t> drive_map = {{2, 0}};
    std::map<uint8_t, std::string> directories; // drive -> path without leading backslash
    std::vector<uint16_t> failing_handles;
    uint16_t exec_error = 0; // the DOS error code function 4Bh answers with; 0 runs the child
    // The child function 4Bh runs, for tests; it sees the machine and the request.
    std::function<void(Machine&, const ExecRequest&)> exec_child;
    // Called with the caller's registers (SS:SP above the INT's frame) before each service, for
    // tests that look at the program as it calls.
    std::function<void(Machine&, const Registers&)> before_service;
    uint64_t instruction_limit = 200'000'000;
    // A timer that interrupts before every instruction while IF is set, except right after a load
    // of SS (or STI), as the CPU holds interrupts off there: INT 08h, whose vector points at an
    // IRET of the model's own. A program must keep a stack an interrupt can push onto wherever it
    // allows them.
    bool timer_every_instruction = false;
    // The worst DOS (model/contract.h): on return, every built-in DOS, BIOS and mouse service
    // changes these of what its row (model/service.h) lets it change besides its answers;
    // kEveryChange for all of it. Optionally in one service only, for the tests of its call.
    uint32_t contract_changes = 0;
    std::optional<ServiceId> contract_changes_only_in;
};

} // namespace model
