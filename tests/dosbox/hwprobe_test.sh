#!/usr/bin/env bash
# HWPROBE.COM on DOSBox's emulated machines: the exit status for every selector on each video
# adapter, the spellings that must mean the same thing, and the report that "?" prints.
#
#   hwprobe_test.sh HWPROBE.COM [WORK_DIR]
#
# WORK_DIR (emptied first) keeps each machine's folder afterwards, with OUT.TXT from vgaonly;
# without it a temporary folder is used and removed.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/run_dosbox.sh"

program=${1:?usage: hwprobe_test.sh HWPROBE.COM [WORK_DIR]}
if [[ ! -f $program ]]; then
    echo "no $program: build the HWPROBE target first" >&2
    exit 1
fi
dos_work_dir "${2:-}" hwprobe
# The expected screen, with the authorship notice taken from the program's source.
repo=$(cd "$DOSBOX_SCRIPTS_DIR/../.." && pwd)
notice=$(dos_notice)
expected_report=$work/expected.txt
NOTICE=$notice perl -pe 's/<notice>/$ENV{NOTICE}/' "$repo/tests/golden/hwprobe_dosbox_vgaonly.txt" \
    >"$expected_report"

# What DOSBox's machines give: the adapter (A), display (D) and video memory (V) codes, and the
# system memory, mouse and COMSPEC drive codes (S, M, C), which are the same on all of them.
machines=(
    # machine  A D V S M C
    "vgaonly   4 5 5 3 1 26"
    "ega       3 3 5 3 1 26"
    "cga       2 2 1 3 1 26"
    "hercules  6 1 3 3 1 26"
)
selectors=(A D V S M C)

failures=0
fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

for row in "${machines[@]}"; do
    read -r machine codes <<<"$row"
    read -ra codes <<<"$codes"
    adapter=${codes[0]}

    # Each case: the command line after HWPROBE.COM, and the status it must end with.
    cases=()
    for i in "${!selectors[@]}"; do
        cases+=("${selectors[i]}|${codes[i]}")
    done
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
            "? >OUT.TXT|$adapter"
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

    status=0
    run_dosbox "$machine" "$dir" TEST.BAT || status=$?
    if [[ $status -eq 77 ]]; then
        exit 77
    elif [[ $status -ne 0 ]]; then
        fail "$machine: DOSBox run failed (status $status)"
        continue
    fi
    for i in "${!cases[@]}"; do
        args=${cases[i]%|*}
        want=${cases[i]##*|}
        got=$(dos_status "$dir" "c$i")
        if [[ $got != "$want" ]]; then
            fail "$machine: HWPROBE.COM${args:+ $args}: expected status $want, got ${got:-nothing}"
        fi
    done
done

report=$work/vgaonly/OUT.TXT
if [[ -f $report ]]; then
    if ! cmp "$expected_report" "$report"; then
        fail "vgaonly: HWPROBE.COM ? printed something else than $expected_report; diff follows"
        diff <(tr -d '\r' <"$expected_report") <(tr -d '\r' <"$report") >&2
    fi
else
    fail "vgaonly: HWPROBE.COM ? >OUT.TXT left no OUT.TXT"
fi

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed${2:+; the DOS folders are kept in $work}" >&2
    exit 1
fi
echo "HWPROBE.COM gave the expected statuses on ${#machines[@]} machines"
