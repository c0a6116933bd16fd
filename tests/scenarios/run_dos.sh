#!/usr/bin/env bash
# Runs one batch file on a DOS with no window and no sound, then returns so the caller can read
# the files the batch wrote on C:.
#
#   [DOS_NO_HARD_DISK=1] run_dos.sh MACHINE DIR BATCH
#
# DOS_ENGINE picks the DOS, one of the files engines/ENGINE.sh (default dosbox): dosbox (the
# Debian package; DOSBOX names the program, default dosbox from PATH), dosbox-x (the npm package
# emulators, through hosts/dosbox-x.js under the Node that the npm project in this folder pins),
# freedos (FreeDOS booted in the Debian DOSBox from freedos/, with DIR as its hard disk C:).
# MACHINE is the engine's machine= value (one of its DOS_MACHINES), DIR the host folder that is
# C:, BATCH the batch file in it; afterwards DIR holds what C: held at the end of the run. Exit
# status: 0 when the batch ran to its end, 124 when the engine had to be stopped after
# DOS_TIMEOUT seconds (default 30), 1 for anything else, a crash of the engine or an engine
# that is not installed included; the console's last lines go to stderr on failure. Where the
# engine mounts (DOS_MOUNTS), a relative path in MOUNT names a folder in DIR, so a batch can make
# another drive of one: MOUNT D D. DOS_NO_HARD_DISK=1, where the engine can (its fact
# DOS_NO_HARD_DISK_BOOT), boots DOS from its one floppy with no hard disk: DIR's files are then
# on that floppy, A:, where the batch runs and writes, and there is no C:.
#
# Sourced instead of run, it only defines the engine's facts and the helpers below, which the
# scenario scripts share:
#   run_dos MACHINE DIR BATCH   the same as running this file
#   dos_has_machine MACHINE        succeeds when the engine emulates MACHINE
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
#   dos_source_text FILE NAME      prints the text of the string constant NAME in the source
#                                  FILE (a path from the top of the tree), its escapes applied
#   dos_notice                     prints the authorship notice that the banners carry
#   dos_version                    prints the release's version, as CMakeLists.txt gives it
#   dos_need_files FILE...         ends the scenario with 1, naming the first FILE not built
#   dosbox_program, dosbox_conf    the Debian DOSBox and its configuration, for the engines in it

DOS_SCRIPTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
DOS_ENGINE=${DOS_ENGINE:-dosbox}

# Each DOS is one file, engines/ENGINE.sh: how a batch file runs there (dos_engine_run MACHINE
# DIR BATCH, with the exit statuses of run_dos) and the facts in which it differs, measured
# with probe programs of ours, for the scenarios to read instead of naming an engine:
#   DOS_ENGINE_NAME             the engine's name in messages
#   DOS_MACHINES                the machine= values it emulates and we run on
#   DOS_MACHINE                 the VGA among them, for the scenarios the card does not matter to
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
#   DOS_NO_HARD_DISK_BOOT       1 when the engine runs a batch with DOS_NO_HARD_DISK=1 (above)
#   DOS_NO_HARD_DISK_DRIVE_MAP  what 44h, 0Eh answers there, as DOS_FLOPPY_DRIVE_MAP has it
#   DOS_MOUSE_DRIVER            1 when DOS has a mouse driver, but on DOS_NO_MOUSE_MACHINES
#   DOS_TANDY_KB                the conventional memory of machine tandy, where it runs
#   DOS_COM_START_WRITES        1 when DOS writes a .COM's entry point and a zero word at its
#                               SS:FFFAh, whatever the size of its block
#   DOS_BAD_INSTRUCTION_STATUS  run_dos's status for a program that runs FE D0: 1 when the
#                               engine ends on it, 124 when it loops there until stopped
#   DOS_STOP_COMMAND            a command that stops a batch halfway, which the run must notice
# PROMPT's $P$G is DOS's, not the shell's. Adding a DOS is adding its file.
kDosEngineFile=$DOS_SCRIPTS_DIR/systems/$DOS_ENGINE.sh
if [[ ! -f $kDosEngineFile ]]; then
    echo "run_dos: unknown DOS_ENGINE '$DOS_ENGINE' (no $kDosEngineFile)" >&2
    exit 1
fi
# shellcheck source=systems/dosbox.sh
source "$kDosEngineFile"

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
    local literals
    literals=$(awk -v name="$2" '$0 ~ " " name "\\[\\] = " { on = 1 }
        on { if (match($0, /".*"/)) printf "%s", substr($0, RSTART + 1, RLENGTH - 2); if (/;$/) exit }' \
        "$DOS_SCRIPTS_DIR/../../$1")
    printf '%b' "$literals"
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
    dos_engine_run "$machine" "$dir" "$batch"
}

# The Debian DOSBox by its full name (DOSBOX names another program), for the engines that run
# in it.
dosbox_program() {
    local dosbox=${DOSBOX:-dosbox}
    if ! command -v "$dosbox" >/dev/null 2>&1; then
        echo "run_dos: no '$dosbox' on this machine (Debian: apt-get install dosbox)" >&2
        return 1
    fi
    realpath "$(command -v "$dosbox")"
}

# DOSBox's configuration for MACHINE, headless and silent, without its autoexec.
dosbox_conf() {
    cat <<EOF
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=$1
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
mididevice=none
EOF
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
