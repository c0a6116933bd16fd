#!/usr/bin/env bash
# DIRMARK.COM on a DOS: in the engine's shell itself (nothing on standard output; where it finds
# the shell's block, DOS_SHELL_ENV_FOUND, status 0, DRV and CWD last in SET and readable as %CWD%,
# replaced by a second run elsewhere; where it finds none, status 2, the message on the screen and
# SET as it was), in a second shell (DOS_COMMAND_COM /C; DOS_SECOND_SHELL_ENV_FOUND says which of
# the two, and the second shell's SET, which it writes into a file itself, shows it), and under the
# stand-in interpreter STANDIN.EXE, whose environment block has the size each case asks for and
# which shows DIRMARK's standard error and who owns the block afterwards (with no block, its
# header's field 2Ch is 0: nothing to find). On a cleared screen, DIRMARK /H ends with 99, names
# its argument and writes no variable; DIRMARK /Q then writes no banner and stores as a plain run.
#
#   dirmark_test.sh DIRMARK.COM STANDIN.EXE SCREENTX.COM [WORK_DIR]
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

usage="usage: dirmark_test.sh DIRMARK.COM STANDIN.EXE SCREENTX.COM [WORK_DIR]"
program=${1:?$usage}
standin=${2:?$usage}
screen_reader=${3:?$usage}
dos_need_files "$program" "$standin" "$screen_reader"
work=$(dos_work_dir "${4:-}" dirmark)

# The stand-in's blocks are sized from the shell's variables, which it copies: each takes its
# length and a NUL, and one more NUL closes the list; so does each variable DIRMARK adds.
used=1
for variable in "${DOS_SHELL_VARIABLES[@]}"; do
    used=$((used + ${#variable} + 1))
done
# STANDIN.EXE rounds a block up to whole paragraphs.
paragraphs() { echo $((($1 + 15) / 16 * 16)); }
# Room for the shell's variables and not for DRV=C:; then for DRV=C: and not for a long CWD; then
# for DRV=C: and CWD=\SUB, with less than a paragraph to spare.
neither=$(paragraphs $used)
drv_only=$(paragraphs $((used + 7)))
both=$(paragraphs $((used + 7 + 9)))
if [[ $neither -ge $((used + 7)) ]]; then
    echo "no paragraph-sized block holds the ${used} bytes of the shell's variables without DRV=C:" >&2
    exit 1
fi

cp "$program" "$work/DIRMARK.COM"
cp "$standin" "$work/STANDIN.EXE"
cp "$screen_reader" "$work/SCREENTX.COM"
mkdir -p "$work/SUB" "$work/DEEPNAME/SUBDIR"
dos_add_status_reader "$work"
# SET before the CALL: DOSBox's COMMAND /C ends when a batch it CALLs returns. SET keeps the status.
dos_write "$work/SECOND.BAT" '@echo off' 'C:\DIRMARK.COM' 'set >C:\SETSEC.TXT' \
    'call C:\ERRLVL.BAT second'
dos_write "$work/TEST.BAT" '@echo off' 'cls' \
    'DIRMARK.COM > SHELL1.TXT' 'call ERRLVL.BAT shell1' 'SCREENTX.COM > SCREEN1.TXT' \
    'set > SET1.TXT' 'echo [%DRV%][%CWD%]> READ1.TXT' \
    'cd SUB' 'C:\DIRMARK.COM' 'cd \' 'call ERRLVL.BAT shell2' \
    'set > SET2.TXT' 'echo [%DRV%][%CWD%]> READ2.TXT' \
    'set DRV=' 'set CWD=' \
    'cls' 'DIRMARK.COM /H' 'call ERRLVL.BAT unknown' 'set > SETU.TXT' \
    'DIRMARK.COM /Q' 'call ERRLVL.BAT quiet' 'SCREENTX.COM > SCREENQ.TXT' 'set > SETQ.TXT' \
    'set DRV=' 'set CWD=' "$DOS_COMMAND_COM /C SECOND.BAT" \
    'STANDIN.EXE 0 DIRMARK.COM > NOBLOCK.TXT' \
    "cd SUB" "C:\\STANDIN.EXE $neither C:\\DIRMARK.COM > C:\\NEITHER.TXT" \
    "C:\\STANDIN.EXE $both C:\\DIRMARK.COM > C:\\BOTH.TXT" \
    "cd \\DEEPNAME\\SUBDIR" "C:\\STANDIN.EXE $drv_only C:\\DIRMARK.COM > C:\\NOCWD.TXT" 'cd \'

dos_run "$DOS_MACHINE" "$work" TEST.BAT

banner=$(dos_source_text dirmark/dirmark.cpp kBannerPieces)
no_parent=$(dos_golden_text dirmark_messages.txt not_found)
no_room=$(dos_golden_text dirmark_messages.txt no_room)
# The messages for variables that found no room.
no_room_for() { printf '%s' "${no_room/<variable>/$1}"; }
refused_h="$(dos_source_text dirmark/dirmark.cpp kRefusal) /H"
shell_variables=("${DOS_SHELL_VARIABLES[@]}")
[[ -f $work/SHELL1.TXT && ! -s $work/SHELL1.TXT ]] || dos_fail "DIRMARK wrote to standard output"
if [[ $DOS_SHELL_ENV_FOUND -eq 1 ]]; then
    shell_status=0
    dos_expect_lines "$work/SET1.TXT" "${shell_variables[@]}" 'DRV=C:' 'CWD=\'
    dos_expect_lines "$work/READ1.TXT" '[C:][\]'
    dos_expect_lines "$work/SET2.TXT" "${shell_variables[@]}" 'DRV=C:' 'CWD=\SUB'
    dos_expect_lines "$work/READ2.TXT" '[C:][\SUB]'
    screen=("$banner")
    dos_expect_lines "$work/SETQ.TXT" "${shell_variables[@]}" 'DRV=C:' 'CWD=\'
    quiet_screen=("$refused_h")
else
    shell_status=2
    dos_expect_lines "$work/SET1.TXT" "${shell_variables[@]}"
    dos_expect_lines "$work/READ1.TXT" '[][]'
    dos_expect_lines "$work/SET2.TXT" "${shell_variables[@]}"
    dos_expect_lines "$work/READ2.TXT" '[][]'
    screen=("$banner" "$no_parent")
    dos_expect_lines "$work/SETQ.TXT" "${shell_variables[@]}"
    quiet_screen=("$refused_h" "$no_parent")
fi
dos_expect_lines "$work/SETU.TXT" "${shell_variables[@]}"

second_status=2 second_marks=()
if [[ $DOS_SECOND_SHELL_ENV_FOUND -eq 1 ]]; then
    second_status=0 second_marks=('DRV=C:' 'CWD=\')
fi
# The second shell's own variables are a copy of the first's, and those its DOS adds.
if [[ -f $work/SETSEC.TXT ]]; then
    second_set=$(tr -d '\r' <"$work/SETSEC.TXT" | grep -E '^(DRV|CWD)=' || true)
    [[ $second_set == "$(printf '%s\n' "${second_marks[@]}" | sed '/^$/d')" ]] ||
        dos_fail "the second shell's SET shows '${second_set//$'\n'/ }', not '${second_marks[*]}'"
else
    dos_fail "the second shell wrote no SETSEC.TXT"
fi
for run in shell1:$shell_status shell2:$shell_status second:$second_status unknown:99 \
    quiet:$shell_status; do
    dos_expect_status "$work" "${run%:*}" "${run#*:}"
done
# What the first run, and then /H and /Q, left on the cleared screen, its blank rows dropped.
for file in SCREEN1 SCREENQ; do
    if [[ -f $work/$file.TXT ]]; then
        sed -i '/^\r*$/d' "$work/$file.TXT"
    fi
done
dos_expect_lines "$work/SCREEN1.TXT" "${screen[@]}"
dos_expect_lines "$work/SCREENQ.TXT" "${quiet_screen[@]}"

dos_expect_lines "$work/NOBLOCK.TXT" "$banner" "$no_parent" 'STATUS 2'
dos_expect_lines "$work/NEITHER.TXT" "$banner" "$(no_room_for 'DRV=C:')" \
    "$(no_room_for 'CWD=\SUB')" "${shell_variables[@]}" 'OWNER SELF' 'STATUS 1'
dos_expect_lines "$work/BOTH.TXT" "$banner" "${shell_variables[@]}" 'DRV=C:' 'CWD=\SUB' 'OWNER SELF' 'STATUS 0'
dos_expect_lines "$work/NOCWD.TXT" "$banner" "$(no_room_for 'CWD=\DEEPNAME\SUBDIR')" \
    "${shell_variables[@]}" 'DRV=C:' 'OWNER SELF' 'STATUS 1'

[[ $dos_failures -eq 0 || -z ${4:-} ]] || echo "the DOS folder is kept in $work" >&2
dos_finish "DIRMARK.COM reported every case as expected in $DOS_ENGINE_NAME"
