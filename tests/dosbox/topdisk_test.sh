#!/usr/bin/env bash
# TOPDISK.COM in DOSBox: it leaves the last valid drive (Z:) current, the calling batch file goes
# on, its redirected banner is exactly the banner's bytes, and arguments change nothing. With a
# floppy image on A:, DRVMAP.COM shows what the engine's drive map (44h, 0Eh) answers, which the
# model's DOSBox and DOSBox-X machines answer too, and TOPDISK still ends on Z:.
#
#   topdisk_test.sh TOPDISK.COM DRVMAP.COM [WORK_DIR]
set -euo pipefail
# shellcheck source=run_dosbox.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dosbox.sh"

usage="usage: topdisk_test.sh TOPDISK.COM DRVMAP.COM [WORK_DIR]"
program=${1:?$usage}
drvmap=${2:?$usage}
dos_need_files "$program" "$drvmap"
work=$(dos_work_dir "${3:-}" topdisk)

cp "$program" "$work/TOPDISK.COM"
cp "$drvmap" "$work/DRVMAP.COM"
MTOOLS_SKIP_CHECK=1 mformat -C -f 1440 -v FLOPPY -i "$work/FLOPPY.IMG" ::
dos_add_status_reader "$work"
# With C: mounted DOSBox accepts A:, B:, C: and Z: out of 26 letters. Z: is read-only, so what
# is written while it is current goes to C: by its full name; ERRLVL.BAT runs on C: again.
dos_write "$work/TEST.BAT" '@echo off' \
    'TOPDISK.COM >C:\BANNER1.TXT' 'cd >C:\DRIVE1.TXT' 'C:' 'call ERRLVL.BAT plain' \
    'TOPDISK.COM with some arguments >C:\BANNER2.TXT' 'cd >C:\DRIVE2.TXT' 'C:' \
    'call ERRLVL.BAT arguments' 'echo went on>C:\AFTER.TXT' \
    'imgmount a FLOPPY.IMG -t floppy >NUL' 'DRVMAP.COM >C:\MAP.TXT' \
    'TOPDISK.COM >NUL' 'cd >C:\DRIVE3.TXT' 'C:' 'echo went on>C:\AFTER3.TXT'

dos_run vgaonly "$work" TEST.BAT || dos_finish

banner=$(printf '\n\rTopdisk  Version 1.0a %s\n\r' "$(dos_notice)" | od -An -tx1)
for run in 1 2; do
    name=$([[ $run == 1 ]] && echo plain || echo arguments)
    dos_expect_status "$work" "$name" 0
    [[ -f $work/BANNER$run.TXT ]] || { dos_fail "$name: no banner file"; continue; }
    [[ $(od -An -tx1 <"$work/BANNER$run.TXT") == "$banner" ]] ||
        dos_fail "$name: banner bytes $(od -An -c <"$work/BANNER$run.TXT")"
    [[ $(tr -d '\r\n' <"$work/DRIVE$run.TXT" 2>/dev/null) == 'Z:\' ]] ||
        dos_fail "$name: current drive afterwards: $(cat "$work/DRIVE$run.TXT" 2>/dev/null)"
done
[[ -f $work/AFTER.TXT ]] || dos_fail "the batch file did not go on after TOPDISK"

# The current drive (C:), then A: to D:, each: the carry and AX (decimal). DOSBox maps the
# floppy's A: alone (AL = 0) and calls B: invalid (AX = 0Fh); DOSBox-X answers A: for both.
case $DOS_ENGINE in
    dosbox) map=("0 17408" "0 17408" "1 15" "0 17408" "1 15") ;;
    dosbox-x) map=("0 1792" "0 1793" "0 1793" "0 1792" "1 15") ;;
esac
map_lines=()
for drive in 0 1 2 3 4; do
    map_lines+=("drive $drive carry ${map[$drive]% *} ax ${map[$drive]#* }")
done
dos_expect_lines "$work/MAP.TXT" "${map_lines[@]}"
[[ $(tr -d '\r\n' <"$work/DRIVE3.TXT" 2>/dev/null) == 'Z:\' ]] ||
    dos_fail "floppy on A:: current drive afterwards: $(cat "$work/DRIVE3.TXT" 2>/dev/null)"
[[ -f $work/AFTER3.TXT ]] || dos_fail "floppy on A:: the batch file did not go on after TOPDISK"

dos_finish "TOPDISK.COM left Z: current and wrote its banner exactly"
