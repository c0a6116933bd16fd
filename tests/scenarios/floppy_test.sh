#!/usr/bin/env bash
# A checkout without FreeDOS's floppy, or with another file in its place, still configures and
# runs every other engine, and says in one line which engines it left out and why: the project
# configured in a scratch folder with FREEDOS_FLOPPY naming such a file; and the runner refuses
# such a file.
#
#   floppy_test.sh CMAKE CTEST SOURCE_DIR
set -euo pipefail

usage="usage: floppy_test.sh CMAKE CTEST SOURCE_DIR"
cmake=${1:?$usage} ctest=${2:?$usage} source=${3:?$usage}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/floppy_test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
head -c 1474560 /dev/zero >"$scratch/other.img"
failures=0
cases=(
    # the floppy given        what the line must say after the engines
    "$scratch/none.img|there is no $scratch/none.img"
    "$scratch/other.img|$scratch/other.img is not the FreeDOS floppy"
)
for row in "${cases[@]}"; do
    IFS='|' read -r floppy reason <<<"$row"
    build=$scratch/build
    rm -rf "$build"
    if ! "$cmake" -B "$build" -S "$source" -DFREEDOS_FLOPPY="$floppy" >"$scratch/log.txt" 2>&1; then
        echo "FAIL with $floppy: the project does not configure:" >&2
        cat "$scratch/log.txt" >&2
        failures=$((failures + 1))
        continue
    fi
    lines=$(grep -c 'engines are left out' "$scratch/log.txt" || true)
    want="DOS scenarios: the freedos and qemu engines are left out: $reason"
    if [[ $lines -ne 1 ]] || ! grep -qF -- "$want" "$scratch/log.txt"; then
        echo "FAIL with $floppy: expected one line '$want...', got:" >&2
        cat "$scratch/log.txt" >&2
        failures=$((failures + 1))
    fi
    tests=$("$ctest" --test-dir "$build" -N)
    for engine in freedos qemu; do
        if grep -q " $engine\." <<<"$tests"; then
            echo "FAIL with $floppy: the $engine engine's tests are still there" >&2
            failures=$((failures + 1))
        fi
    done
    for engine in dosbox dosbox-x; do
        if ! grep -q " $engine\.hwprobe\." <<<"$tests"; then
            echo "FAIL with $floppy: the $engine engine's tests went too" >&2
            failures=$((failures + 1))
        fi
    done
done
# The runner itself, given such a file by hand, refuses it before it starts an emulator.
dir=$scratch/run
mkdir -p "$dir"
printf '@echo off\r\n' >"$dir/TEST.BAT"
runs=(
    # the floppy given        what the runner must say
    "$scratch/none.img|no FreeDOS floppy $scratch/none.img"
    "$scratch/other.img|$scratch/other.img is not the FreeDOS floppy"
)
for row in "${runs[@]}"; do
    IFS='|' read -r floppy message <<<"$row"
    status=0
    DOS_ENGINE=freedos FREEDOS_FLOPPY=$floppy bash "$source/tests/scenarios/run_dos.sh" svga_s3 \
        "$dir" TEST.BAT 2>"$scratch/run.txt" || status=$?
    if [[ $status -ne 1 ]] || ! grep -qF -- "$message" "$scratch/run.txt"; then
        echo "FAIL run_dos.sh with $floppy: expected status 1 and '$message', got $status:" >&2
        cat "$scratch/run.txt" >&2
        failures=$((failures + 1))
    fi
done
[[ $failures -eq 0 ]] || exit 1
echo "without FreeDOS's floppy the freedos and qemu engines are left out, in one line, and the rest stays"
