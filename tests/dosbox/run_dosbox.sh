#!/usr/bin/env bash
# Runs one batch file inside DOSBox or DOSBox-X with no window and no sound, then returns so the
# caller can read the files the batch wrote into the mounted folder.
#
#   run_dosbox.sh MACHINE DIR BATCH
#
# DOS_ENGINE picks the DOS: dosbox (the default; the Debian package, DOSBOX names the program,
# default dosbox from PATH) or dosbox-x (the npm package emulators, through run_dosbox_x.js
# under the Node that the npm project in this folder pins). MACHINE is the engine's machine=
# value (one of DOS_MACHINES below), DIR the host folder mounted as C:, BATCH the batch file in
# it. Exit status: 0 when the batch ran to its end, 124 when the engine had to be stopped after
# DOSBOX_TIMEOUT seconds (default 30), 1 for anything else, a crash of the engine or an engine
# that is not installed included; the console's last lines go to stderr on failure. On both engines a relative path in MOUNT names a folder in DIR, so a batch can make
# another drive of one: MOUNT D D.
#
# Sourced instead of run, it only defines the engine's facts and the helpers below, which the
# scenario scripts share:
#   run_dosbox MACHINE DIR BATCH   the same as running this file
#   dos_has_machine MACHINE        succeeds when the engine emulates MACHINE
#   dos_fail TEXT...               reports a failed check, naming the engine; counts dos_failures
#   dos_run MACHINE DIR BATCH      runs the batch; a run that did not end well is a failed check,
#                                  and returns 1
#   dos_expect_status DIR NAME N   checks that ERRLVL.BAT recorded exit status N under NAME
#   dos_expect_lines FILE LINE...  checks that FILE holds exactly these lines, each ended by CR LF
#   dos_finish TEXT...             ends the scenario: 1 after a failed check, else 0 and TEXT
#   dos_work_dir [DIR] NAME        prints a folder of this engine's own for the scenario's files
#   dos_write FILE LINE...         writes a text file the DOS way, one line per argument
#   dos_add_status_reader DIR      puts ERRLVL.BAT into DIR (see that file for what it writes)
#   dos_status DIR NAME            prints the exit status ERRLVL.BAT recorded under NAME
#   dos_source_text FILE NAME      prints the text of the string constant NAME in the source
#                                  FILE (a path from the top of the tree), its escapes applied
#   dos_notice                     prints the authorship notice that the banners carry
#   dos_version                    prints the release's version, as CMakeLists.txt gives it
#   dos_need_files FILE...         ends the scenario with 1, naming the first FILE not built

DOSBOX_SCRIPTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
DOS_ENGINE=${DOS_ENGINE:-dosbox}

# What differs between the engines, measured with probe programs of ours, for the scenarios to
# read instead of writing it into each of them:
#   DOS_ENGINE_NAME      the engine's name in messages
#   DOS_MACHINES         the machine= values it emulates and we run on
#   DOS_SHELL_ENV_FOUND  1 when a walk upwards from the shell's process header finds the shell's
#                        environment block, 0 when the shell keeps it below its own block (what
#                        dirmark can do there); a secondary Z:\COMMAND.COM keeps it below on both
#   DOS_SHELL_VARIABLES  the variables the shell gives the programs it starts, in their order
#   DOS_PAUSE_PROMPT     the line that the shell's PAUSE shows
#   DOS_SMALL_HOLES_KB   free blocks under 64 KB in which the small-hole scenario runs each .COM
#                        tool (up to 2.8 KB): the engine's EXEC must accept them for such a file
# The scenarios that source this file read these; PROMPT's $P$G is DOS's, not the shell's.
# shellcheck disable=SC2034,SC2016
case $DOS_ENGINE in
    dosbox)
        DOS_ENGINE_NAME=DOSBox
        DOS_MACHINES=(hercules cga tandy pcjr ega vgaonly svga_s3)
        DOS_SHELL_ENV_FOUND=1
        DOS_SHELL_VARIABLES=('PATH=Z:\' 'COMSPEC=Z:\COMMAND.COM' 'BLASTER=A220 I7 D1 H5 T6')
        DOS_PAUSE_PROMPT='Press any key to continue.'
        # A .COM loads into any free block that holds its file and process header.
        DOS_SMALL_HOLES_KB=(4 40)
        ;;
    dosbox-x)
        DOS_ENGINE_NAME=DOSBox-X
        DOS_MACHINES=(mda hercules cga cga_mono tandy pcjr ega mcga vgaonly svga_s3)
        DOS_SHELL_ENV_FOUND=0
        DOS_SHELL_VARIABLES=('PATH=Z:\;Z:\SYSTEM;Z:\BIN;Z:\DOS;Z:\4DOS;Z:\DEBUG;Z:\TEXTUTIL'
            'COMSPEC=Z:\COMMAND.COM' 'PROMPT=$P$G' 'BLASTER=A220 I7 D1 H5 P330 T6')
        DOS_PAUSE_PROMPT='Press any key to continue . . .'
        # EXEC refuses a .COM (error 8) unless the block left after its environment holds the
        # file and 1,513 to 1,536 bytes more, the process header among them: measured with files
        # of 2 to 3,200 bytes in free blocks of 2, 3 and 4 KB. A 4 KB block is too small for a
        # 2.8 KB tool, a 5 KB one holds it.
        DOS_SMALL_HOLES_KB=(5 40)
        ;;
    *)
        echo "run_dosbox: unknown DOS_ENGINE '$DOS_ENGINE' (dosbox or dosbox-x)" >&2
        exit 1
        ;;
esac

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
    run_dosbox "$@" || status=$?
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
    sed 's/\r*$/\r/' "$DOSBOX_SCRIPTS_DIR/ERRLVL.BAT" >"$1/ERRLVL.BAT"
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
    sed -n 's/^project([a-z_]* VERSION \([0-9.]*\).*/\1/p' "$DOSBOX_SCRIPTS_DIR/../../CMakeLists.txt"
}

dos_source_text() {
    local literals
    literals=$(awk -v name="$2" '$0 ~ " " name "\\[\\] = " { on = 1 }
        on { if (match($0, /".*"/)) printf "%s", substr($0, RSTART + 1, RLENGTH - 2); if (/;$/) exit }' \
        "$DOSBOX_SCRIPTS_DIR/../../$1")
    printf '%b' "$literals"
}

dos_notice() {
    dos_source_text platform/authorship.h kAuthorshipNotice
}

run_dosbox() {
    if [[ $# -ne 3 ]]; then
        echo "usage: run_dosbox.sh MACHINE DIR BATCH" >&2
        return 1
    fi
    local machine=$1 dir batch=$3
    if ! dos_has_machine "$machine"; then
        # An engine quietly falls back to its default machine on a name it does not know, which
        # would make a typo look like a wrong answer from the program under test.
        echo "run_dosbox: $DOS_ENGINE_NAME has no machine '$machine'" >&2
        return 1
    fi
    dir=$(cd "$2" && pwd) || return 1
    if [[ ! -f $dir/$batch ]]; then
        echo "run_dosbox: no $batch in $dir" >&2
        return 1
    fi
    case $DOS_ENGINE in
        dosbox) run_dosbox_engine "$machine" "$dir" "$batch" ;;
        dosbox-x) run_dosbox_x_engine "$machine" "$dir" "$batch" ;;
    esac
}

# DOSBox-X's JSPI build needs WebAssembly's promise integration, which Node has from version 24
# on: the npm project beside this file pins that Node, and npm links its binary here.
kDosboxXNode=$DOSBOX_SCRIPTS_DIR/node_modules/.bin/node

run_dosbox_x_engine() {
    if [[ ! -x $kDosboxXNode ]]; then
        echo "run_dosbox: no $kDosboxXNode for DOSBox-X: run \"npm ci\" in $DOSBOX_SCRIPTS_DIR" \
            "(tools/prepare-build does)" >&2
        return 1
    fi
    # The runner stops the emulator itself after DOSBOX_TIMEOUT (status 124); this outer limit is
    # only for a Node that stopped answering altogether, so it kills at once.
    local seconds=$((${DOSBOX_TIMEOUT:-30} + 30)) status=0
    timeout -s KILL $seconds "$kDosboxXNode" "$DOSBOX_SCRIPTS_DIR/run_dosbox_x.js" "$@" ||
        status=$?
    case $status in
        0 | 1 | 124) return $status ;;
        137)
            echo "run_dosbox: DOSBox-X ($1, $3): Node did not end within $seconds s" >&2
            return 124
            ;;
        *)
            echo "run_dosbox: DOSBox-X ($1, $3): Node ended with status $status" >&2
            return 1
            ;;
    esac
}

run_dosbox_engine() {
    local machine=$1 dir=$2 batch=$3 dosbox=${DOSBOX:-dosbox}
    if ! command -v "$dosbox" >/dev/null 2>&1; then
        echo "run_dosbox: no '$dosbox' on this machine (Debian: apt-get install dosbox)" >&2
        return 1
    fi
    # By its full name, since it runs in DIR.
    dosbox=$(realpath "$(command -v "$dosbox")")

    local scratch status=0
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/dosbox.XXXXXX") || return 1
    cat >"$scratch/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=$machine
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
    # The marker is written only if control comes back from the batch, so a batch that stopped
    # halfway (a crash, an unknown command ending it) cannot pass for one that finished.
    rm -f "$dir/RUNDONE.TXT"
    # CALL, because a batch started from the autoexec without it never returns and the final
    # exit would not run. HOME points into the scratch folder so DOSBox leaves ours alone; DOSBox
    # runs in DIR, where its MOUNT finds relative paths (DOSBox-X finds them beside C:'s files).
    (cd "$dir" && HOME=$scratch SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout -k 5 "${DOSBOX_TIMEOUT:-30}" "$dosbox" -conf "$scratch/dosbox.conf" \
        -c "mount c \"$dir\"" -c "c:" -c "call $batch" -c 'echo done>C:\RUNDONE.TXT' -c "exit") \
        >"$scratch/console.log" 2>&1 || status=$?
    if [[ $status -eq 124 || $status -eq 137 ]]; then
        echo "run_dosbox: DOSBox ($machine, $batch) did not finish within ${DOSBOX_TIMEOUT:-30} s" >&2
        status=124
    elif [[ $status -ne 0 ]]; then
        echo "run_dosbox: DOSBox ($machine, $batch) exited with status $status" >&2
        status=1
    elif [[ ! -f $dir/RUNDONE.TXT ]]; then
        echo "run_dosbox: $batch did not run to its end on $machine" >&2
        status=1
    fi
    if [[ $status -ne 0 ]]; then
        echo "--- DOSBox console, last lines:" >&2
        tail -n 20 "$scratch/console.log" >&2
    fi
    rm -f "$dir/RUNDONE.TXT"
    rm -rf "$scratch"
    return $status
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
    run_dosbox "$@"
else
    dos_scratch=$(mktemp -d "${TMPDIR:-/tmp}/dos_scenario.XXXXXX")
    trap 'rm -rf "$dos_scratch"' EXIT
fi
