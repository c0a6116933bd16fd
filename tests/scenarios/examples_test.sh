#!/usr/bin/env bash
# The batch examples of the DOS texts and the README, as examples.py extracts them, each run in
# the engine's own shell on the machines where its branches part, and checked for what the text
# says it does.
#
#   examples_test.sh TEXT_DIR README PROGRAM_DIR SCREENTX.COM [WORK_DIR]
#
# TEXT_DIR holds the texts as the package ships them (build/dist/BATTOOLS).
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

usage="usage: examples_test.sh TEXT_DIR README PROGRAM_DIR SCREENTX.COM [WORK_DIR]"
text_dir=${1:?$usage}
readme=${2:?$usage}
program_dir=${3:?$usage}
screen_reader=${4:?$usage}
dos_need_files "$readme" "$screen_reader" "$program_dir"/{HWPROBE,DIRMARK,TOPDISK}.COM \
    "$program_dir/BATRUN.EXE"
work=$(dos_work_dir "${5:-}" examples)
texts=("$text_dir"/*.TXT "$readme")

# The facts examples.py reads.
export DOS_MACHINE DOS_SHELL_ENV_FOUND DOS_FOLDER_DRIVES
export DOS_MACHINE_LIST="${DOS_MACHINES[*]}"
if ! machines=$(python3 "$DOS_SCRIPTS_DIR/examples.py" prepare "$work" \
    "$program_dir" "$screen_reader" "${texts[@]}"); then
    echo "$machines" >&2
    exit 1
fi
for machine in $machines; do
    dos_run "$machine" "$work/$machine" RUN.BAT
done
python3 "$DOS_SCRIPTS_DIR/examples.py" check "$work" "${texts[@]}" >&2 ||
    dos_fail "an example did not do what its text says"

[[ $dos_failures -eq 0 || -z ${5:-} ]] || echo "the DOS folders are kept in $work" >&2
dos_finish "every example did what its text says on $DOS_ENGINE_NAME's ${machines//$'\n'/ }"
