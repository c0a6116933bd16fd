#!/usr/bin/env bash
# BATRUN.EXE on a DOS: it runs a batch file through the DOS's COMMAND.COM /c (DOS_COMMAND_COM),
# the child sees the caller's variables (in a file it writes itself) and the caller goes on; the
# usage text is exactly 91 bytes for 0, 1 and 3 words, each ending with 99; a missing program
# gives DOS's error code;
# a batch file named as the program is refused with 11, in either case and with a path; and with
# ARENALST.COM as the child, the arena shows the block batrun holds while its child runs
# (printed, and checked against the link's figure: batrun shrinks its block to that before EXEC,
# whatever DOS gave it at load).
#
#   batrun_test.sh BATRUN.EXE ARENALST.COM [WORK_DIR]
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

program=${1:?usage: batrun_test.sh BATRUN.EXE ARENALST.COM [WORK_DIR]}
lister=${2:?usage: batrun_test.sh BATRUN.EXE ARENALST.COM [WORK_DIR]}
dos_need_files "$program" "$lister"
work=$(dos_work_dir "${3:-}" batrun)
# What batrun holds while its child runs: the end of its kept part, from its link's map.
held_end=$(awk '$2 == "held_end" { print $1; exit }' "${program%.*}.map")
[[ -n $held_end ]] || dos_fail "no held_end in the map of $program"
expected_paragraphs=$((${held_end:-0} / 16))

cp "$program" "$work/BATRUN.EXE"
cp "$lister" "$work/ARENALST.COM"
dos_add_status_reader "$work"
dos_write "$work/CHILD.BAT" '@echo off' 'echo child %CALLER%>CHILD.TXT'
dos_write "$work/TEST.BAT" '@echo off' 'set CALLER=seen' \
    "BATRUN.EXE $DOS_COMMAND_COM CHILD.BAT" 'call ERRLVL.BAT child' 'echo went on>AFTER.TXT' \
    'BATRUN.EXE >USAGE0.TXT' 'call ERRLVL.BAT usage0' \
    "BATRUN.EXE $DOS_COMMAND_COM >USAGE1.TXT" 'call ERRLVL.BAT usage1' \
    "BATRUN.EXE $DOS_COMMAND_COM CHILD.BAT extra >USAGE3.TXT" 'call ERRLVL.BAT usage3' \
    'BATRUN.EXE C:\NOSUCH.COM CHILD.BAT' 'call ERRLVL.BAT missing' \
    'BATRUN.EXE C:\CHILD.BAT Z:\COMMAND.COM' 'call ERRLVL.BAT batch_upper' \
    'BATRUN.EXE c:\child.bat z:\command.com' 'call ERRLVL.BAT batch_lower' \
    'BATRUN.EXE ARENALST.COM x >ARENA.TXT' 'call ERRLVL.BAT lister'

dos_run "$DOS_MACHINE" "$work" TEST.BAT || dos_finish

dos_expect_status "$work" child 0
[[ $(tr -d '\r' <"$work/CHILD.TXT" 2>/dev/null) == 'child seen' ]] ||
    dos_fail "the child batch file wrote: $(cat "$work/CHILD.TXT" 2>/dev/null)"
[[ -f $work/AFTER.TXT ]] || dos_fail "the calling batch file did not go on after BATRUN"

usage=$(dos_source_text batrun/batrun.h kUsage | od -An -tx1)
for words in 0 1 3; do
    dos_expect_status "$work" "usage$words" 99
    file=$work/USAGE$words.TXT
    [[ $(od -An -tx1 <"$file" 2>/dev/null) == "$usage" ]] ||
        dos_fail "$words words: the usage file holds $(wc -c <"$file" 2>/dev/null) other bytes"
done

dos_expect_status "$work" missing 2
dos_expect_status "$work" batch_upper 11
dos_expect_status "$work" batch_lower 11
# The child ended with 5; batrun ends with 0 all the same.
dos_expect_status "$work" lister 0

parent=$(tr -d '\r' <"$work/ARENA.TXT" 2>/dev/null | awk '$1 == "parent" { print $2 }' || true)
paragraphs=$(tr -d '\r' <"$work/ARENA.TXT" 2>/dev/null |
    awk -v mcb=$((${parent:-0} - 1)) -v psp="${parent:-0}" \
        '$1 == "block" && $2 == mcb && $4 == psp { print $6 }' || true)
if [[ -z $paragraphs ]]; then
    dos_fail "no block of batrun's in the arena listing: $(cat "$work/ARENA.TXT" 2>/dev/null)"
else
    echo "BATRUN.EXE holds $paragraphs paragraphs ($((paragraphs * 16)) bytes) while its child runs"
    ((paragraphs == expected_paragraphs)) ||
        dos_fail "batrun holds $paragraphs paragraphs, its link keeps $expected_paragraphs"
fi

dos_finish "BATRUN.EXE ran its child, gave its usage and statuses"
