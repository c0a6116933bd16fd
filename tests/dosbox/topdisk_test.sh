#!/usr/bin/env bash
# TOPDISK.COM on a DOS: it leaves the last valid drive (DOS_LAST_DRIVE: Z: in DOSBox and DOSBox-X,
# C: in FreeDOS, which starts the batch there) current, the calling batch file goes on, its
# redirected banner is exactly the banner's bytes, and arguments change nothing.
#
#   topdisk_test.sh TOPDISK.COM [WORK_DIR]
set -euo pipefail
# shellcheck source=run_dosbox.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dosbox.sh"

program=${1:?usage: topdisk_test.sh TOPDISK.COM [WORK_DIR]}
dos_need_files "$program"
work=$(dos_work_dir "${2:-}" topdisk)

cp "$program" "$work/TOPDISK.COM"
dos_add_status_reader "$work"
# With C: mounted DOSBox accepts A:, B:, C: and Z: out of 26 letters, FreeDOS A:, B: and C:. Z:
# is read-only, so what is written while the last drive is current goes to C: by its full name;
# ERRLVL.BAT runs on C: again.
dos_write "$work/TEST.BAT" '@echo off' \
    'TOPDISK.COM >C:\BANNER1.TXT' 'cd >C:\DRIVE1.TXT' 'C:' 'call ERRLVL.BAT plain' \
    'TOPDISK.COM with some arguments >C:\BANNER2.TXT' 'cd >C:\DRIVE2.TXT' 'C:' \
    'call ERRLVL.BAT arguments' 'echo went on>C:\AFTER.TXT'

dos_run "$DOS_MACHINE" "$work" TEST.BAT || dos_finish

banner=$(printf '\n\rTopdisk  Version 1.0a %s\n\r' "$(dos_notice)" | od -An -tx1)
for run in 1 2; do
    name=$([[ $run == 1 ]] && echo plain || echo arguments)
    dos_expect_status "$work" "$name" 0
    [[ -f $work/BANNER$run.TXT ]] || { dos_fail "$name: no banner file"; continue; }
    [[ $(od -An -tx1 <"$work/BANNER$run.TXT") == "$banner" ]] ||
        dos_fail "$name: banner bytes $(od -An -c <"$work/BANNER$run.TXT")"
    [[ $(tr -d '\r\n' <"$work/DRIVE$run.TXT" 2>/dev/null) == "$DOS_LAST_DRIVE:\\" ]] ||
        dos_fail "$name: current drive afterwards: $(cat "$work/DRIVE$run.TXT" 2>/dev/null)"
done
[[ -f $work/AFTER.TXT ]] || dos_fail "the batch file did not go on after TOPDISK"

dos_finish "TOPDISK.COM left $DOS_LAST_DRIVE: current and wrote its banner exactly"
