#!/usr/bin/env bash
# Function 4Ah on a last block that runs past segment FFFFh, as PASTFFFF.COM asks for it: growth
# is refused with the size the block has, a shrink leaves a free last block up to the same end,
# the same size is granted.
#
#   past_ffff_test.sh PASTFFFF.COM [WORK_DIR]
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

program=${1:?usage: past_ffff_test.sh PASTFFFF.COM [WORK_DIR]}
dos_need_files "$program"
work=$(dos_work_dir "${2:-}" past_ffff)

cp "$program" "$work/PASTFFFF.COM"
dos_write "$work/TEST.BAT" '@echo off' 'PASTFFFF.COM >OUT.TXT'
dos_run "$DOS_MACHINE" "$work" TEST.BAT || dos_finish

dos_expect_lines "$work/OUT.TXT" \
    'grow carry 1 error 8 largest 1 last 1 granted 0 end 1' \
    'shrink carry 0 error 0 largest 0 last 0 granted 1 end 1' \
    'keep carry 0 error 0 largest 1 last 1 granted 1 end 1'
dos_finish "4Ah on a block past FFFFh answered as the model does on $DOS_ENGINE_NAME"
