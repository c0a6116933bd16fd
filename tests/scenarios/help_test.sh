#!/usr/bin/env bash
# "/?" on every tool, in one batch file: HWPROBE shows the screen and status it shows for "?",
# DIRMARK, TOPDISK and BATRUN show their short help and do nothing else: no
# DRV or CWD in the shell's environment, the current drive still C:, no child.
#
#   help_test.sh HWPROBE.COM DIRMARK.COM TOPDISK.COM BATRUN.EXE [WORK_DIR]
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

usage="usage: help_test.sh HWPROBE.COM DIRMARK.COM TOPDISK.COM BATRUN.EXE [WORK_DIR]"
programs=("${1:?$usage}" "${2:?$usage}" "${3:?$usage}" "${4:?$usage}")
dos_need_files "${programs[@]}"
work=$(dos_work_dir "${5:-}" help)
for program in "${programs[@]}"; do
    cp "$program" "$work/$(basename "$program")"
done
dos_add_status_reader "$work"
dos_write "$work/X.BAT" '@echo off' 'echo the child ran>C:\CHILD.TXT'
dos_write "$work/TEST.BAT" '@echo off' \
    'HWPROBE.COM ? >C:\SCREEN.TXT' 'call ERRLVL.BAT question' \
    'HWPROBE.COM /? >C:\HWPROBE.TXT' 'call ERRLVL.BAT hwprobe' \
    'DIRMARK.COM /? >C:\DIRMARK.TXT' 'call ERRLVL.BAT dirmark' 'set >C:\SET.TXT' \
    'TOPDISK.COM   /? >C:\TOPDISK.TXT' 'call ERRLVL.BAT topdisk' 'cd >C:\DRIVE.TXT' \
    'BATRUN.EXE /? X.BAT >C:\BATRUN.TXT' 'call ERRLVL.BAT batrun'

dos_run "$DOS_MACHINE" "$work" TEST.BAT || dos_finish

version=$(dos_version)
dos_expect_lines "$work/DIRMARK.TXT" \
    "DIRMARK $version sets DRV and CWD to the current drive and directory." \
    'Usage: DIRMARK [/Q]   (/Q: no banner)' \
    'Exit status: 0 set, 1 no room, 2 no environment, 3 no directory, 99 usage'
dos_expect_lines "$work/TOPDISK.TXT" "TOPDISK $version makes the last valid drive current." \
    'Usage: TOPDISK [/Q]   (/Q: no banner)' 'Exit status: 0, 99 usage'
dos_expect_lines "$work/BATRUN.TXT" \
    "BATRUN $version runs a batch file in a second COMMAND.COM and goes on." \
    'Usage: BATRUN %COMSPEC% file.bat (or a full path)' \
    "Exit status: 0 ran, 99 usage, else DOS's error:" \
    ' 2 no file, 3 no path, 8 no memory, 11 bad format'
cmp -s "$work/SCREEN.TXT" "$work/HWPROBE.TXT" || dos_fail "HWPROBE /? showed other than HWPROBE ?"
[[ -s $work/HWPROBE.TXT ]] || dos_fail "HWPROBE /? showed nothing"
[[ $(dos_status "$work" hwprobe) == "$(dos_status "$work" question)" ]] ||
    dos_fail "HWPROBE /? ended with $(dos_status "$work" hwprobe), ? with $(dos_status "$work" question)"
for tool in dirmark topdisk batrun; do
    dos_expect_status "$work" $tool 0
done
grep -qE '^(DRV|CWD)=' "$work/SET.TXT" && dos_fail "DIRMARK /? set variables: $(cat "$work/SET.TXT")"
[[ $(tr -d '\r\n' <"$work/DRIVE.TXT" 2>/dev/null) == 'C:\' ]] ||
    dos_fail "TOPDISK /? changed the drive: $(cat "$work/DRIVE.TXT" 2>/dev/null)"
[[ -f $work/CHILD.TXT ]] && dos_fail "BATRUN /? X.BAT ran the child"

dos_finish "/? showed each tool's help and did nothing else"
