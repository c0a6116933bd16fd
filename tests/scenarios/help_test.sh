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

# The lines of the help in the source FILE, without the "$" that ends one for function 09h.
help_lines() { dos_source_text "$1" kHelp | tr -d '\r' | sed '/^\$$/d'; }
for help in DIRMARK:dirmark/dirmark.cpp TOPDISK:topdisk/topdisk.cpp BATRUN:batrun/batrun.h; do
    mapfile -t lines < <(help_lines "${help#*:}")
    dos_expect_lines "$work/${help%%:*}.TXT" "${lines[@]}"
done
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
