#!/usr/bin/env bash
# ERRORLVL.BAT, as the package ships it, on the engine's own shell: it shows the exact exit
# status of a program (the edges of each digit it finds, 0 to 255) and of a batch file run with
# CALL, prints its usage without a command, and leaves none of its variables behind. What it
# shows is read from the screen (SCREENTX.COM), as a user sees it.
#
#   errorlvl_test.sh ERRORLVL.BAT SCREENTX.COM [WORK_DIR]
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

usage="usage: errorlvl_test.sh ERRORLVL.BAT SCREENTX.COM [WORK_DIR]"
errorlvl=${1:?$usage}
screentx=${2:?$usage}
dos_need_files "$errorlvl" "$screentx"
values=(0 1 9 10 99 100 101 199 200 249 250 254 255)

work=$(dos_work_dir "${3:-}" errorlvl)
cp "$errorlvl" "$work/ERRORLVL.BAT"
cp "$screentx" "$work/SCREENTX.COM"
batch=('@echo off' 'cls')
statuses=()
for value in "${values[@]}"; do
    # mov ah,4Ch / mov al,value / int 21h: end the program with that status.
    printf '\xB4\x4C\xB0%b\xCD\x21' "\\x$(printf %02X "$value")" >"$work/S$value.COM"
    batch+=("call ERRORLVL.BAT S$value.COM")
    statuses+=("S$value.COM ended with exit status $value")
done
# A batch file's status is that of the last program it ran.
dos_write "$work/CHILD.BAT" '@echo off' 'S9.COM'
batch+=('SCREENTX >STATUSES.TXT' 'cls' 'call ERRORLVL.BAT CALL CHILD.BAT' 'call ERRORLVL.BAT'
    'SCREENTX >OTHERS.TXT' 'set >ENV.TXT')
dos_write "$work/TEST.BAT" "${batch[@]}"

dos_run "$DOS_MACHINE" "$work" TEST.BAT || dos_finish

# The screen's rows, without the empty ones the shell leaves after a command.
screen_lines() { [[ -f $1 ]] && tr -d '\r' <"$1" | grep -v '^$'; }
expect_screen() {
    local file=$1 shown
    shift
    shown=$(screen_lines "$work/$file" || true)
    if [[ $shown != "$(printf '%s\n' "$@" | head -c -1)" ]]; then
        dos_fail "$file: the screen shows, then expected:"
        printf '%s\n' "$shown" >&2
        printf '  %s\n' "$@" >&2
    fi
}
expect_screen STATUSES.TXT "${statuses[@]}"
expect_screen OTHERS.TXT 'CALL CHILD.BAT ended with exit status 9' \
    'Runs a command, then shows the exit status it ended with:' \
    '  ERRORLVL command [arguments]' \
    '  ERRORLVL CALL name.BAT [arguments]   (for a batch file)'
if [[ ! -f $work/ENV.TXT ]]; then
    dos_fail "ENV.TXT was not written"
elif left=$(tr -d '\r' <"$work/ENV.TXT" | grep -E '^EL(CMD|H|T|U|N)='); then
    dos_fail "ERRORLVL.BAT left $left in the environment"
fi
dos_finish "ERRORLVL.BAT showed all ${#values[@]} statuses, a batch file's by CALL and its" \
    "usage, and left no variable behind on $DOS_ENGINE_NAME"
