#!/usr/bin/env bash
# ERRLVL.BAT, which every DOS scenario uses to read exit statuses, must give the exact value:
# the tests here are only as good as that reading. The programs are six-byte .COM files that end
# with a fixed status, and the values are the edges of each digit of its search.
#
#   status_reader_test.sh [WORK_DIR]
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

values=(0 1 9 10 99 100 101 199 200 249 250 254 255)

work=$(dos_work_dir "${1:-}" errlvl)

dos_add_status_reader "$work"
batch=('@echo off')
for value in "${values[@]}"; do
    # mov ah,4Ch / mov al,value / int 21h: end the program with that status.
    printf '\xB4\x4C\xB0%b\xCD\x21' "\\x$(printf %02X "$value")" >"$work/S$value.COM"
    batch+=("S$value.COM" "call ERRLVL.BAT s$value")
done
dos_write "$work/TEST.BAT" "${batch[@]}"

dos_run "$DOS_MACHINE" "$work" TEST.BAT || dos_finish

for value in "${values[@]}"; do
    dos_expect_status "$work" "s$value" "$value"
done
dos_finish "ERRLVL.BAT read all ${#values[@]} statuses exactly on $DOS_ENGINE_NAME"
