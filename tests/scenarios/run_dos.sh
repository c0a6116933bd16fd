#!/usr/bin/env bash
# Runs one batch file on a DOS with no window and no sound, then returns so the caller can read
# the files the batch wrote on C:.
#
#   [DOS_NO_HARD_DISK=1] run_dos.sh MACHINE DIR BATCH
#
# DOS_ENGINE picks the DOS (default dosbox): a line of engines.txt, which pairs a host (an
# emulator, hosts/HOST.sh) with a system (the DOS it runs, systems/SYSTEM.sh). MACHINE is one of
# the engine's machines (DOS_MACHINES, named for what they are: vga, ega, hercules, ...), DIR the
# host folder that is C:, BATCH the batch file in it; afterwards DIR holds what C: held at the
# end of the run. Exit status: 0 when the batch ran to its end, 124 when the emulator had to be
# stopped after DOS_TIMEOUT seconds (default 30), 1 for anything else, a crash of the emulator or
# an emulator that is not installed included; the console's last lines go to stderr on failure.
# Where the system mounts (DOS_MOUNTS), a relative path in MOUNT names a folder in DIR, so a
# batch can make another drive of one: MOUNT D D. DOS_NO_HARD_DISK=1, where the system can (its
# fact DOS_NO_HARD_DISK_BOOT), boots DOS from its one floppy with no hard disk: DIR's files are
# then on that floppy, A:, where the batch runs and writes, and there is no C:. DOS_HOST_FILE
# and DOS_SYSTEM_FILE name other files for the host's and the system's (a control's, with one
# fact changed).
#
# Sourced instead of run, it only defines the engine's facts and the helpers below, which the
# scenario scripts share:
#   run_dos MACHINE DIR BATCH      the same as running this file
#   dos_has_machine MACHINE        succeeds when the engine runs on MACHINE
#   dos_memory_kb MACHINE          prints the conventional memory the host's BIOS gives MACHINE
#   dos_fail TEXT...               reports a failed check, naming the engine; counts dos_failures
#   dos_run MACHINE DIR BATCH      runs the batch; a run that did not end well is a failed check,
#                                  and returns 1
#   dos_expect_status DIR NAME N   checks that ERRLVL.BAT recorded exit status N under NAME
#   dos_expect_lines FILE LINE...  checks that FILE holds exactly these lines, each ended by CR LF
#   dos_finish TEXT...             ends the scenario: 1 after a failed check, else 0 and TEXT
#   dos_work_dir [DIR] NAME        prints a folder of this engine's own for the scenario's files
#   dos_write FILE LINE...         writes a text file the DOS way, one line per argument
#   dos_add_status_reader DIR      puts ERRLVL.BAT into DIR (see that file for what it writes),
#                                  or the file DOS_STATUS_READER names (a control's faulty one)
#   dos_status DIR NAME            prints the exit status ERRLVL.BAT recorded under NAME
#   dos_source_text FILE NAME      prints the text of the constant NAME in the source FILE (a
#                                  path from the top of the tree) as the compiler joins it
#                                  (source_text.py)
#   dos_golden_text FILE KEY       prints the text after "KEY " on its line of tests/golden/FILE
#   dos_notice                     prints the authorship notice that the banners carry
#   dos_version                    prints the release's version, as CMakeLists.txt gives it
#   dos_need_files FILE...         ends the scenario with 1, naming the first FILE not built

DOS_SCRIPTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
DOS_ENGINE=${DOS_ENGINE:-dosbox}

# A host file (hosts/HOST.sh) says how one emulator runs and what its machines give, measured
# with probe programs of ours:
#   DOS_HOST_NAME               the emulator's name in messages
#   DOS_HOST_PACKAGES           the Debian packages it needs (tools/prepare-build installs them)
#   DOS_HOST_MACHINES           its machines, each "NAME OPTION...": the name the scenarios use,
#                               then what the emulator is given for it
#   DOS_HOST_MEMORY_KB          the conventional memory its BIOS reports (int 12h), each
#                               "MACHINE KB", "*" for every machine no other row names
#   DOS_HOST_INVALID_OPCODE_ENDS  1 when the emulator ends on an instruction it cannot run (FE
#                               D0), 0 when its CPU raises the invalid-opcode interrupt (6)
#   DOS_HOST_OWN_DOS            the system that is the emulator's own DOS, if it has one: then
#                               dos_host_run_folder MACHINE DIR BATCH runs BATCH in it with DIR
#                               as C:, with run_dos's statuses
#   DOS_HOST_BOOTS              1 when it boots a system from disk images: dos_host_boot MACHINE
#                               SCRATCH FINISHED FLOPPY DISK... boots FLOPPY with the hard disks
#                               (each of DOS_DISK_GEOMETRY) and ends with 0 once the command
#                               FINISHED succeeds or the system asked it to end (the program that
#                               dos_host_exit_program DIR writes into DIR and names, where it
#                               writes one), 124 after DOS_TIMEOUT seconds, 1 when it ended
#                               before; dos_host_failure then says what happened, and
#                               SCRATCH/console.log holds its console
# A system file (systems/SYSTEM.sh) says how a batch file runs there (dos_system_run MACHINE DIR
# BATCH, with run_dos's statuses) and the facts in which the DOS differs, for the scenarios to
# read instead of naming an engine:
#   DOS_SYSTEM_NAME             the DOS's name in messages
#   DOS_SHELL_ENV_FOUND         1 when DIRMARK finds the environment of the shell the batch runs
#                               in, 0 when it ends with 2 there
#   DOS_SECOND_SHELL_ENV_FOUND  the same in a second shell (DOS_COMMAND_COM /C, batrun's child)
#   DOS_COMMAND_COM             the command interpreter a batch starts as a second shell
#   DOS_SHELL_VARIABLES         the variables the shell gives the programs it starts, in order
#   DOS_PAUSE_PROMPT            the line that the shell's PAUSE shows
#   DOS_SMALL_HOLES_KB          free blocks under 64 KB in which the small-hole scenario runs
#                               each .COM tool (up to 2.8 KB): EXEC must accept them for one
#   DOS_STDERR_REDIRECT         1 when the shell redirects standard error with 2>
#   DOS_HAS_MORE                1 when the shell has MORE
#   DOS_LAST_DRIVE              the letter of the last drive DOS accepts, which TOPDISK ends on
#   DOS_CHILD_SHELL_REDIRECTS   1 when a second shell's output can be redirected to a file (0:
#                               what its internal commands write is lost, so a scenario lets it
#                               write files itself)
#   DOS_CHILD_SHELL_BLANK_LINE  1 when a second shell that runs a batch file writes an empty row
#                               to the screen as it starts
#   DOS_MOUNTS                  1 when a batch can make a folder of C: another drive (MOUNT D D)
#                               and a floppy image drive A: (IMGMOUNT)
#   DOS_FOLDER_DRIVES           how a folder D of C: becomes drive D:: mount (the batch says
#                               MOUNT D D) or boot (the runner boots with it as a second disk)
#   DOS_BOOT_FLOPPY             1 when DOS booted from the floppy on A:, its one floppy drive,
#                               with B: as that drive's phantom (0: A: holds a floppy only where
#                               a batch mounts an image, DOS_MOUNTS)
#   DOS_FLOPPY_DRIVE_MAP        what function 44h, AL = 0Eh (get logical drive map) answers with
#                               a floppy on A: and C: current, for the current drive and A: to
#                               D:, each "CARRY AX" in decimal
#   DOS_NO_HARD_DISK_BOOT       1 when the system runs a batch with DOS_NO_HARD_DISK=1 (above)
#   DOS_NO_HARD_DISK_DRIVE_MAP  what 44h, 0Eh answers there, as DOS_FLOPPY_DRIVE_MAP has it
#   DOS_MOUSE_DRIVER            1 when DOS has a mouse driver, but on DOS_NO_MOUSE_MACHINES
#   DOS_COM_START_WRITES        1 when DOS writes a .COM's entry point and a zero word at its
#                               SS:FFFAh, whatever the size of its block
#   DOS_DISK_GEOMETRY           where it boots from disk images: their sectors a track, heads and
#                               cylinders, for a host that must be told
#   DOS_STOP_COMMAND            a command that stops a batch halfway, which the run must notice
#   DOS_EMULATOR_END_COMMAND    a command that ends the emulator halfway through the batch (a
#                               RESET.COM there jumps to the BIOS's reset vector)
#   DOS_INVALID_OPCODE_STATUS   run_dos's status where DOS's handler of interrupt 6 meets FE D0:
#                               124 when it returns to the instruction for ever, 0 when it ends
#                               the program and the batch goes on
# PROMPT's $P$G is DOS's, not the shell's. From the pair run_dos.sh gives:
#   DOS_ENGINE_NAME             the engine's name in messages: the host's where the system is its
#                               own DOS, else "SYSTEM on HOST"
#   DOS_MACHINES                the host's machines the engine runs on (all, or those its line
#                               of engines.txt names)
#   DOS_MACHINE                 the VGA among them (vga, else the first), for the scenarios the
#                               card does not matter to
#   DOS_BAD_INSTRUCTION_STATUS  run_dos's status for a program that runs FE D0: 1 where the
#                               emulator ends on it, else the system's DOS_INVALID_OPCODE_STATUS
# Adding an emulator is adding its host file, adding a DOS its system file, and an engine is a
# line of engines.txt.
read -r dos_host dos_system dos_engine_machines < <(awk -v engine="$DOS_ENGINE" \
    '$1 == engine { $1 = ""; print; exit }' "$DOS_SCRIPTS_DIR/engines.txt") || true
if [[ -z ${dos_system:-} ]]; then
    echo "run_dos: unknown DOS_ENGINE '$DOS_ENGINE' (not a line of $DOS_SCRIPTS_DIR/engines.txt)" >&2
    exit 1
fi
# shellcheck source=hosts/dosbox.sh
source "${DOS_HOST_FILE:-$DOS_SCRIPTS_DIR/hosts/$dos_host.sh}"
# shellcheck source=systems/dosbox.sh
source "${DOS_SYSTEM_FILE:-$DOS_SCRIPTS_DIR/systems/$dos_system.sh}"
if [[ ${DOS_HOST_OWN_DOS:-} == "$dos_system" ]]; then
    DOS_ENGINE_NAME=$DOS_HOST_NAME
else
    DOS_ENGINE_NAME="$DOS_SYSTEM_NAME on $DOS_HOST_NAME"
fi
DOS_MACHINES=()
for dos_row in "${DOS_HOST_MACHINES[@]}"; do
    read -r dos_name _ <<<"$dos_row"
    if [[ -z $dos_engine_machines || " $dos_engine_machines " == *" $dos_name "* ]]; then
        DOS_MACHINES+=("$dos_name")
    fi
done
unset dos_row dos_name
# shellcheck disable=SC2034 # for the scenarios
{
    DOS_MACHINE=${DOS_MACHINES[0]}
    [[ " ${DOS_MACHINES[*]} " == *" vga "* ]] && DOS_MACHINE=vga
    DOS_BAD_INSTRUCTION_STATUS=$DOS_INVALID_OPCODE_STATUS
    [[ $DOS_HOST_INVALID_OPCODE_ENDS -eq 1 ]] && DOS_BAD_INSTRUCTION_STATUS=1
}

# Prints the emulator's options for MACHINE, the words after its name in DOS_HOST_MACHINES.
dos_machine_options() {
    local row name options
    for row in "${DOS_HOST_MACHINES[@]}"; do
        read -r name options <<<"$row"
        [[ $name == "$1" ]] && { echo "$options"; return 0; }
    done
    return 1
}

dos_memory_kb() {
    local row name kb any="" own=""
    # The last row for the machine counts, so that a control can change the fact by adding one.
    for row in "${DOS_HOST_MEMORY_KB[@]}"; do
        read -r name kb <<<"$row"
        [[ $name == "*" ]] && any=$kb
        [[ $name == "$1" ]] && own=$kb
    done
    echo "${own:-$any}"
}

dos_has_machine() {
    local machine
    for machine in "${DOS_MACHINES[@]}"; do
        [[ $machine == "$1" ]] && return 0
    done
    return 1
}

dos_failures=0
dos_fail() {
    echo "FAIL [$DOS_ENGINE_NAME] $*" >&2
    dos_failures=$((dos_failures + 1))
}

dos_run() {
    local status=0
    run_dos "$@" || status=$?
    [[ $status -eq 0 ]] && return 0
    dos_fail "the run of $3 on $1 did not end well (status $status)"
    return 1
}

dos_expect_status() {
    local got
    got=$(dos_status "$1" "$2")
    [[ $got == "$3" ]] || dos_fail "$2: expected status $3, got ${got:-nothing}"
}

dos_expect_lines() {
    local file=$1
    shift
    if [[ ! -f $file ]]; then
        dos_fail "${file##*/} was not written"
    elif [[ $(od -An -tx1 <"$file") != "$(printf '%s\r\n' "$@" | od -An -tx1)" ]]; then
        dos_fail "${file##*/} differs; expected, then got:"
        printf '%s\n' "$@" >&2
        tr -d '\r' <"$file" >&2
    fi
}

dos_finish() {
    if [[ $dos_failures -ne 0 ]]; then
        echo "$dos_failures check(s) failed on $DOS_ENGINE_NAME" >&2
        exit 1
    fi
    echo "$*"
    exit 0
}

dos_write() {
    local file=$1 line
    shift
    # DOS programs and the shell expect CR LF; a bare LF would end up inside the last argument.
    : >"$file"
    for line in "$@"; do
        printf '%s\r\n' "$line" >>"$file"
    done
}

dos_add_status_reader() {
    # Converted on the way in, so the checkout's line endings do not matter.
    sed 's/\r*$/\r/' "${DOS_STATUS_READER:-$DOS_SCRIPTS_DIR/ERRLVL.BAT}" >"$1/ERRLVL.BAT"
}

dos_status() {
    local file=$1/STATUS.TXT
    [[ -f $file ]] || return 0
    # ERRLVL.BAT writes three digits; adding 0 turns 007 into 7 (and never reads it as octal).
    tr -d '\r' <"$file" | awk -v name="$2" '$1 == name { print $2 + 0; exit }'
}

dos_need_files() {
    local file
    for file in "$@"; do
        if [[ ! -f $file ]]; then
            echo "no $file: build it first" >&2
            exit 1
        fi
    done
}

dos_version() {
    sed -n 's/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p' "$DOS_SCRIPTS_DIR/../../CMakeLists.txt"
}

dos_source_text() {
    python3 "$DOS_SCRIPTS_DIR/source_text.py" "$1" "$2"
}

dos_golden_text() {
    awk -v key="$2" 'index($0, key " ") == 1 { print substr($0, length(key) + 2); exit }' \
        "$DOS_SCRIPTS_DIR/../golden/$1"
}

dos_notice() {
    dos_source_text platform/authorship.h kAuthorshipNotice
}

run_dos() {
    if [[ $# -ne 3 ]]; then
        echo "usage: run_dos.sh MACHINE DIR BATCH" >&2
        return 1
    fi
    local machine=$1 dir batch=$3
    if ! dos_has_machine "$machine"; then
        # An engine quietly falls back to its default machine on a name it does not know, which
        # would make a typo look like a wrong answer from the program under test.
        echo "run_dos: $DOS_ENGINE_NAME has no machine '$machine'" >&2
        return 1
    fi
    if [[ ${DOS_NO_HARD_DISK:-0} == 1 && $DOS_NO_HARD_DISK_BOOT -ne 1 ]]; then
        echo "run_dos: $DOS_ENGINE_NAME boots no DOS without a hard disk (DOS_NO_HARD_DISK)" >&2
        return 1
    fi
    dir=$(cd "$2" && pwd) || return 1
    if [[ ! -f $dir/$batch ]]; then
        echo "run_dos: no $batch in $dir" >&2
        return 1
    fi
    dos_system_run "$machine" "$dir" "$batch"
}

# Makes and prints the folder $1/ENGINE (ENGINE being DOS_ENGINE), emptied first and kept
# afterwards, or without $1 a folder named after $2 in a temporary one that is removed when the
# sourcing script ends. The engine's own folder lets a scenario run on both engines at once.
dos_work_dir() {
    local folder
    if [[ -n ${1:-} ]]; then
        folder=$1/$DOS_ENGINE
        rm -rf "$folder"
    else
        folder=$dos_scratch/$2.$DOS_ENGINE
    fi
    mkdir -p "$folder" && echo "$folder"
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    run_dos "$@"
else
    dos_scratch=$(mktemp -d "${TMPDIR:-/tmp}/dos_scenario.XXXXXX")
    trap 'rm -rf "$dos_scratch"' EXIT
fi
