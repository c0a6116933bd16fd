#!/usr/bin/env bash
# Each .COM tool in small holes of memory (the engine's DOS_SMALL_HOLES_KB, e.g. 4 KB and 40 KB)
# below a block of known bytes: DOSBox starts a .COM with SP=FFFEh whatever its block, so a tool
# that kept that stack would write far above its block. Nothing in that block may change but what
# a DOS with DOS_COM_START_WRITES (DOSBox) writes at the tool's SS:FFFAh before the tool runs: the
# entry point (IP=0100h, CS=the process header) and the zero word. HOLERUN.EXE arranges the hole, runs the tool there and lists what changed.
#
#   small_hole_test.sh HOLERUN.EXE WORK_DIR PROGRAM.COM...
#
# WORK_DIR (emptied first) keeps the DOS folder afterwards, with one HOLE<KB><NAME>.TXT per run;
# an empty WORK_DIR uses a temporary folder instead.
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

usage="usage: small_hole_test.sh HOLERUN.EXE WORK_DIR PROGRAM.COM..."
holerun=${1:?$usage}
keep=${2?$usage}
shift 2
[[ $# -gt 0 ]] || { echo "$usage" >&2; exit 1; }
dos_need_files "$holerun" "$@"
work=$(dos_work_dir "$keep" small_hole)

hole_sizes=("${DOS_SMALL_HOLES_KB[@]}")
cp "$holerun" "$work/HOLERUN.EXE"
batch=('@echo off')
runs=()
for program in "$@"; do
    name=$(basename "$program" .COM)
    cp "$program" "$work/$name.COM"
    for kb in "${hole_sizes[@]}"; do
        out=H$kb${name:0:5}.TXT
        # Back to C: after each run: TOPDISK leaves another drive current.
        batch+=("HOLERUN.EXE $kb $name.COM $out" "C:")
        runs+=("$kb|$name|$out")
    done
done
dos_write "$work/TEST.BAT" "${batch[@]}"

dos_run "$DOS_MACHINE" "$work" TEST.BAT || dos_finish

for run in "${runs[@]}"; do
    IFS='|' read -r kb name out <<<"$run"
    what="$name.COM in a $kb KB hole"
    if [[ ! -f $work/$out ]]; then
        dos_fail "$what: no $out"
        continue
    fi
    lines=$(tr -d '\r' <"$work/$out" | grep '^HOLE ' || true)
    if [[ -z $lines ]]; then
        dos_fail "$what: HOLERUN.EXE reported nothing (could it lay out the hole?)"
        continue
    fi
    if ! grep -qx 'HOLE exec 0' <<<"$lines" || [[ -z $(sed -n 's/^HOLE psp //p' <<<"$lines") ]]; then
        dos_fail "$what: not run: $(head -n 1 <<<"$lines")"
        continue
    fi
    # DOSBox's own six bytes, in paragraph FFFh of the process header: bytes 10 to 15.
    psp=$(sed -n 's/^HOLE psp //p' <<<"$lines")
    allowed='^$'
    if [[ $DOS_COM_START_WRITES -eq 1 ]]; then
        allowed="4095 10 0|4095 11 1|4095 12 $((psp % 256))|4095 13 $((psp / 256))|4095 1[45] 0"
    fi
    changed=$(sed -n 's/^HOLE changed //p' <<<"$lines" | grep -vxE "$allowed" || true)
    [[ -z $changed ]] || dos_fail "$what: bytes above the hole changed (paragraph and byte from its process header, value):" \
        "${changed//$'\n'/ }"
    grep -q '^HOLE changes' <<<"$lines" || dos_fail "$what: HOLERUN.EXE did not finish its check"
done

if [[ $dos_failures -ne 0 ]]; then
    echo "HOLERUN.EXE printed:" >&2
    for run in "${runs[@]}"; do
        IFS='|' read -r kb name out <<<"$run"
        echo "--- $out" >&2
        tr -d '\r' <"$work/$out" | grep '^HOLE ' >&2
    done
fi
dos_finish "$# program(s) left the memory above ${hole_sizes[*]} KB holes as it was"
