#!/usr/bin/env bash
# The runner's own contract: what it prints for a run, and the clear refusals for a bad command
# line or a file that is not a program.
#
#   dosrun_test.sh DOSRUN HWPROBE.COM DIRMARK.COM TOPDISK.COM BATRUN.EXE
set -euo pipefail
usage="usage: dosrun_test.sh DOSRUN HWPROBE.COM DIRMARK.COM TOPDISK.COM BATRUN.EXE"
dosrun=${1:?$usage}
program=${2:?$usage}
dirmark=${3:?$usage}
topdisk=${4:?$usage}
batrun=${5:?$usage}
work=$(mktemp -d "${TMPDIR:-/tmp}/dosrun.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# expect STATUS PATTERN COMMAND...: the command ends with STATUS and its output matches PATTERN.
expect() {
    local status=$1 pattern=$2
    shift 2
    local output got=0
    output=$("$@" 2>&1) || got=$?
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
# DIRMARK's message for a variable without room, from its golden file.
no_room=$(sed -n 's/^no_room //p' "$(dirname "$0")/../golden/dirmark_messages.txt")
expect 0 "${no_room%<variable>}CWD=\\\\DOS" "$dosrun" --env-size=8 --dir=C:DOS "$dirmark"
expect 2 'DRIVE:PATH' "$dosrun" --dir=DOS "$dirmark"
# The interpreter's layouts: FreeCOM's environment, the last block, gets both variables; in
# FreeCOM's blocks with no name in its header there is no list to write into.
expect 0 '^  now   CWD=\\$' "$dosrun" --interpreter=freecom "$dirmark"
expect 0 'exit status: 2' "$dosrun" --interpreter=no-list "$dirmark"
expect 2 "unknown value 'bogus' for --interpreter" "$dosrun" --interpreter=bogus "$dirmark"
expect 2 '^dosrun: --interpreter needs DOS 2' "$dosrun" --dos=1.0 --interpreter=dos2 "$dirmark"
expect 2 'unknown option --bogus' "$dosrun" --bogus "$program"
expect 2 'video' "$dosrun" --video=tandy "$program"
expect 2 'cannot open' "$dosrun" "$work/MISSING.COM"
expect 2 'not a program' "$dosrun" "$work/EMPTY.COM"
expect 2 'header|MZ|not a program' "$dosrun" "$work/SHORT.EXE"
expect 2 'usage' "$dosrun"

# Values no PC or DOS has: refused, naming the option, before any run. Each case: the option
# and what the message must say.
refusals=(
    "--memory=7|--memory wants a number from 64 to 1024"
    "--memory=63|--memory wants"
    "--memory=1025|--memory wants"
    "--memory=65536|--memory wants"
    "--memory=99999999999|--memory wants"
    "--memory=-1|--memory wants"
    "--memory=|--memory wants"
    "--env-size=32769|--env-size wants a number from 0 to 32768"
    "--dos=10.0|--dos \\(major\\) wants"
    "--dos=3.100|--dos \\(minor\\) wants"
    "--drive=1|--drive wants a drive letter"
    "--drive=CD|--drive wants a drive letter"
    "--drive-map=B|--drive-map wants DRIVE:LETTER"
    "--drive-map=B:AB|--drive-map wants DRIVE:LETTER"
    "--exec-error=0|--exec-error wants a number from 1 to 255"
    "--exec-error=256|--exec-error wants"
)
for refusal in "${refusals[@]}"; do
    expect 2 "^dosrun: ${refusal#*|}" "$dosrun" "${refusal%%|*}" "$program"
done

# The bounds themselves are machines the tools run on: the least memory with the largest
# environment, and a BIOS reporting more than 640 KB (system memory code 4).
for tool in "$program" "$dirmark" "$topdisk" "$batrun"; do
    expect 0 'exit status: [0-9]+$' "$dosrun" --memory=64 --env-size=32768 "$tool"
    expect 0 'exit status: [0-9]+$' "$dosrun" --memory=64 --env-size=32768 --interpreter=freecom \
        "$tool"
done
expect 0 'exit status: 4' "$dosrun" --memory=1024 "$program" s
# Every letter up to Z: can be a drive: DIRMARK notes F:, TOPDISK ends on Z:.
expect 0 '^  DRV=F:$' "$dosrun" --dir=F:GAMES --drive=F --show-env "$dirmark"
expect 0 'current drive: Z:  \(changed from C:\)' "$dosrun" --dir='Z:\' "$topdisk"
# A drive with two letters (as DRIVER.SYS gives one): TOPDISK's loop ends on D:, which the map
# sends to C:, the letter the drive goes by now.
expect 0 'current drive: C:$' "$dosrun" --drive-map=C:C --drive-map=D:C "$topdisk"
expect 0 'current drive: D:  \(changed from C:\)' "$dosrun" --drive-map=D: "$topdisk"
# A refused EXEC: batrun ends with DOS's error code, and the run names what was asked.
expect 0 'exit status: 8' "$dosrun" --exec-error=8 "$batrun" 'Z:\COMMAND.COM' X.BAT
expect 0 'Z:\\COMMAND.COM with tail "/c X.BAT", refused with error 8' \
    "$dosrun" --exec-error=8 "$batrun" 'Z:\COMMAND.COM' X.BAT
# On the worst DOS the register contract allows, a tool's run is the same as on the plain one.
plain=$("$dosrun" --video=ega-color "$program" '?' 2>&1)
worst=$("$dosrun" --video=ega-color --worst-dos "$program" '?' 2>&1)
if [[ $plain != "$worst" || $plain != *'exit status: 3'* ]]; then
    echo "FAIL: --worst-dos changed HWPROBE ?'s run; plain, then worst:" >&2
    printf '%s\n%s\n' "$plain" "$worst" >&2
    failures=$((failures + 1))
fi

# --help is an answer, not a mistake: the usage on standard output alone, exit status 0.
help_status=0
help_out=$("$dosrun" --help 2>"$work/help.err") || help_status=$?
if [[ $help_status -ne 0 || -s $work/help.err || $help_out != usage:* ]] ||
    ! grep -q -- '--exec-error=N' <<<"$help_out"; then
    echo "FAIL: dosrun --help ended $help_status, stdout then stderr:" >&2
    echo "$help_out" >&2
    cat "$work/help.err" >&2
    failures=$((failures + 1))
fi

[[ $failures -eq 0 ]] || exit 1
echo "dosrun behaved on every case"
