#!/usr/bin/env bash
# The runner's own contract: what it prints for a run, and the clear refusals for a bad command
# line or a file that is not a program.
#
#   dosrun_test.sh DOSRUN HWPROBE.COM DIRMARK.COM
set -uo pipefail
dosrun=${1:?usage: dosrun_test.sh DOSRUN HWPROBE.COM DIRMARK.COM}
program=${2:?usage: dosrun_test.sh DOSRUN HWPROBE.COM DIRMARK.COM}
dirmark=${3:?usage: dosrun_test.sh DOSRUN HWPROBE.COM DIRMARK.COM}
work=$(mktemp -d "${TMPDIR:-/tmp}/dosrun.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# expect STATUS PATTERN COMMAND...: the command ends with STATUS and its output matches PATTERN.
expect() {
    local status=$1 pattern=$2
    shift 2
    local output
    output=$("$@" 2>&1)
    local got=$?
    if [[ $got -ne $status ]] || ! grep -qE -- "$pattern" <<<"$output"; then
        echo "FAIL: $* ended $got (wanted $status), output:" >&2
        echo "$output" >&2
        failures=$((failures + 1))
    fi
}

: >"$work/EMPTY.COM"
printf 'MZ\x01' >"$work/SHORT.EXE"

expect 0 'exit status: 1' "$dosrun" --video=ega-mono --no-mouse --memory=512 --dos=3.30 \
    --env 'COMSPEC=C:\COMMAND.COM' "$program" d
expect 0 'stdout \(0 bytes\)' "$dosrun" "$program" a
expect 0 'exit status: 99' "$dosrun" --env 'PATH=C:\' "$program" c
expect 0 'Detection Program' "$dosrun" "$program" '?'
expect 0 'int 20h' "$dosrun" --dos=1.25 "$program"
# The interpreter's environment as DIRMARK leaves it, its size, and the directory per drive.
# Only --show-env lists the variables themselves, two blanks in.
expect 0 '^  CWD=\\GAMES\\DOOM$' \
    "$dosrun" --dir='D:\GAMES\DOOM' --drive=D --env A=1 --show-env "$dirmark"
expect 0 'exit status: 1' "$dosrun" --env-size=8 --env A=1 "$dirmark"
expect 0 'No room in environment for CWD=\\DOS' "$dosrun" --env-size=8 --dir=C:DOS "$dirmark"
expect 2 'DRIVE:PATH' "$dosrun" --dir=DOS "$dirmark"
expect 2 'unknown option --bogus' "$dosrun" --bogus "$program"
expect 2 'video' "$dosrun" --video=tandy "$program"
expect 2 'cannot open' "$dosrun" "$work/MISSING.COM"
expect 2 'not a program' "$dosrun" "$work/EMPTY.COM"
expect 2 'header|MZ|not a program' "$dosrun" "$work/SHORT.EXE"
expect 2 'usage' "$dosrun"

[[ $failures -eq 0 ]] || exit 1
echo "dosrun behaved on every case"
