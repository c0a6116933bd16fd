#!/usr/bin/env bash
# HWPROBE.COM on the machines that DOSBox and DOSBox-X emulate: the exit status for every
# selector on each video adapter, the spellings that must mean the same thing, and the report
# that "?" prints.
#
#   hwprobe_test.sh HWPROBE.COM [WORK_DIR]
#
# WORK_DIR/ENGINE (emptied first) keeps each machine's folder afterwards, with the report in
# OUT.TXT where it was read; without WORK_DIR a temporary folder is used and removed.
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

program=${1:?usage: hwprobe_test.sh HWPROBE.COM [WORK_DIR]}
dos_need_files "$program"
work=$(dos_work_dir "${2:-}" hwprobe)
# What each machine gives, as hwprobe's rules turn it into codes: the adapter (A), display (D)
# and video memory (V) codes, the system memory (S) code, and the conventional memory in KB that
# the report shows beside S. A row runs on every engine that emulates its machine
# (DOS_MACHINES); the mouse (M) code comes from the engine's mouse driver (DOS_MOUSE_DRIVER,
# DOS_NO_MOUSE_MACHINES) and the COMSPEC drive (C) from its COMSPEC. Measured with a probe of
# ours (int 10h 1A00h and 12h/10h, int 11h, int 12h, int 33h, port 3BAh):
#   mda       no 1A00h, no 12h/10h, equipment word mono, 3BAh bit 7 still: an MDA with 4 KB,
#             a size the rules give no code (99);
#   hercules  the same, but 3BAh bit 7 toggles: 64 KB;
#   cga_mono  the BIOS tells a colour CGA (equipment word 80x25 colour), so colour it is;
#   tandy     DOS_TANDY_KB (624 KB on DOSBox-X, 608 KB on DOSBox): no code for either (99);
#   ega       12h/10h: colour, 256 KB, switches 9 (enhanced colour);
#   mcga      1A00h: code 0Ch, MCGA with an analog colour display;
#   svga_s3   a VGA as far as the BIOS tells, like vgaonly.
machines=(
    # machine A D  V S  KB
    "vgaonly  4 5  5 3  640"
    "svga_s3  4 5  5 3  640"
    "mcga     5 5  3 3  640"
    "ega      3 3  5 3  640"
    "cga      2 2  1 3  640"
    "cga_mono 2 2  1 3  640"
    "hercules 6 1  3 3  640"
    "mda      1 1 99 3  640"
    "tandy    2 2  1 99 ${DOS_TANDY_KB:-}"
    "pcjr     2 2  1 3  640"
)
comspec=$(printf '%s\n' "${DOS_SHELL_VARIABLES[@]}" | sed -n 's/^COMSPEC=//p')
comspec_code=$(($(printf '%d' "'${comspec:0:1}") - 64))
# The report's lines that the machine's codes decide; the others are the golden screen's.
report_line() {
    case $1 in
        C) printf 'C -       Comspec : %2d  (%s)' "$2" "$comspec" ;;
        M) printf 'M -         Mouse : %2d' "$2" ;;
    esac
}
selectors=(A D V S M C)

# The expected screen on DOS_MACHINE: the golden one (DOSBox's vgaonly), with the authorship
# notice taken from the program's source and the engine's mouse and COMSPEC.
repo=$(cd "$DOS_SCRIPTS_DIR/../.." && pwd)
expected_report=$work/expected.txt
NOTICE=$(dos_notice) COMSPEC_LINE=$(report_line C "$comspec_code") \
    MOUSE_LINE=$(report_line M "$((DOS_MOUSE_DRIVER == 1 ? 1 : 2))") \
    perl -pe 's/<notice>/$ENV{NOTICE}/; s/^C - .*?(\r?)$/$ENV{COMSPEC_LINE}$1/;
        s/^M - .*?(\r?)$/$ENV{MOUSE_LINE}$1/' "$repo/tests/golden/hwprobe_dosbox_vgaonly.txt" \
    >"$expected_report"

ran=()
for row in "${machines[@]}"; do
    read -r machine a d v s kb <<<"$row"
    dos_has_machine "$machine" || continue
    mouse=2
    if [[ $DOS_MOUSE_DRIVER -eq 1 && " ${DOS_NO_MOUSE_MACHINES[*]} " != *" $machine "* ]]; then
        mouse=1
    fi
    codes=("$a" "$d" "$v" "$s" "$mouse" "$comspec_code")
    adapter=$a
    memory_line=$(printf 'S - System Memory : %2d  (%4dK)' "$s" "$kb")

    # Each case: the command line after HWPROBE.COM, and the status it must end with.
    cases=()
    for i in "${!selectors[@]}"; do
        cases+=("${selectors[i]}|${codes[i]}")
    done
    # Where the rules give the memory no code, the report still shows what the machine gave.
    # The screen goes into a file only where it is read.
    reads_report=false
    if [[ $machine == "$DOS_MACHINE" || $s == 99 ]]; then
        reads_report=true
        cases+=("? >OUT.TXT|$adapter")
    fi
    if [[ $machine == "$DOS_MACHINE" ]]; then
        # A case per spelling is enough on one machine: the selector reading does not depend
        # on the hardware.
        cases+=(
            "a|$adapter"
            "d|${codes[1]}"
            "?|$adapter"
            "|$adapter"
            "adapter|$adapter"
            "help|99"
            "x a|99"
        )
    fi

    dir=$work/$machine
    mkdir -p "$dir"
    cp "$program" "$dir/HWPROBE.COM"
    dos_add_status_reader "$dir"
    batch=('@echo off')
    for i in "${!cases[@]}"; do
        args=${cases[i]%|*}
        batch+=("HWPROBE.COM${args:+ $args}" "call ERRLVL.BAT c$i")
    done
    dos_write "$dir/TEST.BAT" "${batch[@]}"

    dos_run "$machine" "$dir" TEST.BAT || continue
    ran+=("$machine")
    for i in "${!cases[@]}"; do
        args=${cases[i]%|*}
        want=${cases[i]##*|}
        got=$(dos_status "$dir" "c$i")
        if [[ $got != "$want" ]]; then
            dos_fail "$machine: HWPROBE.COM${args:+ $args}: expected status $want, got ${got:-nothing}"
        fi
    done
    if $reads_report && ! tr -d '\r' <"$dir/OUT.TXT" 2>/dev/null |
        grep -qxF -- "$memory_line"; then
        dos_fail "$machine: the report of HWPROBE.COM ? has no line '$memory_line'"
    fi
done

report=$work/$DOS_MACHINE/OUT.TXT
if [[ -f $report ]]; then
    if ! cmp "$expected_report" "$report"; then
        dos_fail "$DOS_MACHINE: HWPROBE.COM ? printed something else than $expected_report; diff follows"
        diff <(tr -d '\r' <"$expected_report") <(tr -d '\r' <"$report") >&2
    fi
else
    dos_fail "$DOS_MACHINE: HWPROBE.COM ? >OUT.TXT left no OUT.TXT"
fi

[[ $dos_failures -eq 0 || -z ${2:-} ]] || echo "the DOS folders are kept in $work" >&2
dos_finish "HWPROBE.COM gave the expected statuses on $DOS_ENGINE_NAME's ${ran[*]}"
