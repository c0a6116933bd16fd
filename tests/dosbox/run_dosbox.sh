#!/usr/bin/env bash
# Runs one batch file inside DOSBox with no window and no sound, then returns so the caller can
# read the files the batch wrote into the mounted folder.
#
#   run_dosbox.sh MACHINE DIR BATCH
#
# MACHINE is DOSBox's machine= value (hercules, cga, ega, vgaonly, svga_s3, ...), DIR the host
# folder mounted as C:, BATCH the batch file in it. Exit status: 0 when the batch ran to its end,
# 124 when DOSBox had to be stopped after DOSBOX_TIMEOUT seconds (default 30), 77 when there is
# no DOSBox on this machine, 1 for anything else; the console log goes to stderr on failure.
#
# Sourced instead of run, it only defines the helpers below, which the scenario scripts share:
#   run_dosbox MACHINE DIR BATCH   the same as running this file
#   dos_write FILE LINE...         writes a text file the DOS way, one line per argument
#   dos_add_status_reader DIR      puts ERRLVL.BAT into DIR (see that file for what it writes)
#   dos_status DIR NAME            prints the exit status ERRLVL.BAT recorded under NAME
#   dos_fail MESSAGE               says that a check failed and counts it in dos_failures
#   dos_notice                     prints the authorship notice that the banners carry
# DOSBOX names the program to run (default: dosbox from PATH).

DOSBOX_SCRIPTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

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

dos_failures=0
dos_fail() {
    echo "FAIL $*" >&2
    dos_failures=$((dos_failures + 1))
}

dos_notice() {
    sed -n 's/.*kAuthorshipNotice\[\] = "\(.*\)";/\1/p' "$DOSBOX_SCRIPTS_DIR/../../platform/authorship.h"
}

run_dosbox() {
    if [[ $# -ne 3 ]]; then
        echo "usage: run_dosbox.sh MACHINE DIR BATCH" >&2
        return 1
    fi
    local machine=$1 dir batch=$3 dosbox=${DOSBOX:-dosbox}
    case $machine in
        hercules | cga | tandy | pcjr | ega | vgaonly | svga_s3 | svga_et3000 | svga_et4000 | \
            svga_paradise | vesa_nolfb | vesa_oldvbe) ;;
        *)
            # DOSBox quietly falls back to its default machine on a name it does not know, which
            # would make a typo look like a wrong answer from the program under test.
            echo "run_dosbox: unknown machine '$machine'" >&2
            return 1
            ;;
    esac
    if ! command -v "$dosbox" >/dev/null 2>&1; then
        echo "run_dosbox: no '$dosbox' on this machine (Debian: apt-get install dosbox)" >&2
        return 77
    fi
    dir=$(cd "$2" && pwd) || return 1
    if [[ ! -f $dir/$batch ]]; then
        echo "run_dosbox: no $batch in $dir" >&2
        return 1
    fi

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
    # exit would not run. HOME points into the scratch folder so DOSBox leaves ours alone.
    HOME=$scratch SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout -k 5 "${DOSBOX_TIMEOUT:-30}" "$dosbox" -conf "$scratch/dosbox.conf" \
        -c "mount c \"$dir\"" -c "c:" -c "call $batch" -c 'echo done>C:\RUNDONE.TXT' -c "exit" \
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

# Sets `work` to folder $1, emptied first and kept afterwards, or without $1 to a temporary
# folder named after $2 that is removed when the script ends.
dos_work_dir() {
    if [[ -n ${1:-} ]]; then
        work=$1
        rm -rf "$work"
        mkdir -p "$work"
    else
        work=$(mktemp -d "${TMPDIR:-/tmp}/$2.XXXXXX")
        trap 'rm -rf "$work"' EXIT
    fi
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    run_dosbox "$@"
fi
