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
# shellcheck source=run_dosbox.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dosbox.sh"

program=${1:?usage: hwprobe_test.sh HWPROBE.COM [WORK_DIR]}
dos_need_files "$program"
work=$(dos_work_dir "${2:-}" hwprobe)
# The expected screen, with the authorship notice taken from the program's source.
repo=$(cd "$DOSBOX_SCRIPTS_DIR/../.." && pwd)
notice=$(dos_notice)
expected_report=$work/expected.txt
NOTICE=$notice perl -pe 's/<notice>/$ENV{NOTICE}/' "$repo/tests/golden/hwprobe_dosbox_vgaonly.txt" \
    >"$expected_report"

# What each machine gives, as hwprobe's rules turn it into codes: the adapter (A), display (D)
# and video memory (V) codes, the system memory (S), mouse (M) and COMSPEC drive (C) codes, and
# the conventional memory in KB that the report shows beside S. A row runs on every engine that
# emulates its machine (DOS_MACHINES), or on the one engine it names where the engines' machines
# of that name differ. Measured with a probe of ours (int 10h 1A00h and 12h/10h, int 11h, int
# 12h, int 33h, port 3BAh):
#   mda       no 1A00h, no 12h/10h, equipment word mono, 3BAh bit 7 still: an MDA with 4 KB,
#             a size the rules give no code (99);
#   hercules  the same, but 3BAh bit 7 toggles: 64 KB;
#   cga_mono  the BIOS tells a colour CGA (equipment word 80x25 colour), so colour it is;
#   tandy     624 KB on DOSBox-X and 608 KB on DOSBox: no code for either (99);
#   pcjr      DOSBox-X has no mouse driver there (int 33h points at the BIOS, AX stays 0);
#   ega       12h/10h: colour, 256 KB, switches 9 (enhanced colour);
#   mcga      1A00h: code 0Ch, MCGA with an analog colour display;
#   svga_s3   a VGA as far as the BIOS tells, like vgaonly.
machines=(
    # engine  machine   A D  V S  M  C  KB
    "any      vgaonly   4 5  5 3  1 26 640"
    "any      svga_s3   4 5  5 3  1 26 640"
    "any      mcga      5 5  3 3  1 26 640"
    "any      ega       3 3  5 3  1 26 640"
    "any      cga       2 2  1 3  1 26 640"
    "any      cga_mono  2 2  1 3  1 26 640"
    "any      hercules  6 1  3 3  1 26 640"
    "any      mda       1 1 99 3  1 26 640"
    "dosbox   tandy     2 2  1 99 1 26 608"
    "dosbox-x tandy     2 2  1 99 1 26 624"
    "dosbox   pcjr      2 2  1 3  1 26 640"
    "dosbox-x pcjr      2 2  1 3  2 26 640"
)
selectors=(A D V S M C)

ran=()
for row in "${machines[@]}"; do
    read -r engine machine codes <<<"$row"
    case $engine in
        any | dosbox | dosbox-x) ;;
        *) dos_fail "row '$row' names no engine" ;;
    esac
    if [[ $engine != any && $engine != "$DOS_ENGINE" ]] || ! dos_has_machine "$machine"; then
        continue
    fi
    read -ra codes <<<"$codes"
    adapter=${codes[0]}
    memory_line=$(printf 'S - System Memory : %2d  (%4dK)' "${codes[3]}" "${codes[6]}")

    # Each case: the command line after HWPROBE.COM, and the status it must end with.
    cases=()
    for i in "${!selectors[@]}"; do
        cases+=("${selectors[i]}|${codes[i]}")
    done
    # Where the rules give the memory no code, the report still shows what the machine gave.
    # The screen goes into a file only where it is read.
    reads_report=false
    if [[ $machine == vgaonly || ${codes[3]} == 99 ]]; then
        reads_report=true
        cases+=("? >OUT.TXT|$adapter")
    fi
    if [[ $machine == vgaonly ]]; then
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

report=$work/vgaonly/OUT.TXT
if [[ -f $report ]]; then
    if ! cmp "$expected_report" "$report"; then
        dos_fail "vgaonly: HWPROBE.COM ? printed something else than $expected_report; diff follows"
        diff <(tr -d '\r' <"$expected_report") <(tr -d '\r' <"$report") >&2
    fi
else
    dos_fail "vgaonly: HWPROBE.COM ? >OUT.TXT left no OUT.TXT"
fi

[[ $dos_failures -eq 0 || -z ${2:-} ]] || echo "the DOS folders are kept in $work" >&2
dos_finish "HWPROBE.COM gave the expected statuses on $DOS_ENGINE_NAME's ${ran[*]}"
