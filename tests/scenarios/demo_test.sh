#!/usr/bin/env bash
# DEMO.BAT from the release package, on a DOS: run with a log file from the unpacked folder and
# (where the engine mounts images) from the floppy image in the engine's own shell, and in a
# second COMMAND.COM; and twice without a log, on the screen: with NOPAUSE set, and in a second
# COMMAND.COM whose standard input is a file, where PAUSE reads its key from that file instead of
# waiting. The screen of the first run with a log must hold only the demo's own lines and, each
# after one of them, what the tools write to standard error, and say at the end where the log
# went. The logs must show each tool's result; what depends on the machine
# (hwprobe's answers, drives, directories) is masked in the expected transcript. A run that
# waited for a key would not end: the log runs never pause.
#
#   demo_test.sh PACKAGE_DIR SCREENTX.COM VERSION [WORK_DIR]
#
# PACKAGE_DIR is build/dist, as tools/pack-release leaves it; SCREENTX.COM copies the text
# screen to its standard output; VERSION is the release's, which the demo shows first.
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

usage="usage: demo_test.sh PACKAGE_DIR SCREENTX.COM VERSION [WORK_DIR]"
package=${1:?$usage}
screen_reader=${2:?$usage}
version=${3:?$usage}
if [[ ! -f $package/BATTOOLS.IMG || ! -d $package/BATTOOLS ]]; then
    echo "no package in $package: build the dist target first" >&2
    exit 1
fi
work=$(dos_work_dir "${4:-}" demo)
repo=$(cd "$DOS_SCRIPTS_DIR/../.." && pwd)
transcript=$work/transcript.txt
sed "s/@VERSION@/$version/" "$repo/tests/golden/demo_log.txt" >"$transcript"
log_screen=$work/log_screen.txt
sed "s/@VERSION@/$version/" "$repo/tests/golden/demo_log_screen.txt" >"$log_screen"
# The unpacked files in a folder below the root, so that CWD has something to bring back; the
# floppy's files in its root.
mkdir "$work/BATTOOLS"
cp "$package/BATTOOLS/"* "$work/BATTOOLS/"
cp "$package/BATTOOLS.IMG" "$work/FLOPPY.IMG"
cp "$screen_reader" "$work/SCREENTX.COM"
# Where the engine can make the floppy image drive A: (DOS_MOUNTS), the demo runs from it too;
# FreeDOS's A: is its boot floppy.
floppy_run=()
if [[ $DOS_MOUNTS -eq 1 ]]; then
    floppy_run=('cd \' 'imgmount a C:\FLOPPY.IMG -t floppy' 'a:' 'call DEMO.BAT C:\FLOPPY.TXT' 'c:'
        'cd BATTOOLS')
fi
dos_write "$work/RUN.BAT" '@echo off' \
    'cd BATTOOLS' \
    'cls' \
    'call DEMO.BAT LOG.TXT' \
    'C:\SCREENTX.COM >C:\LOGSCR.TXT' \
    "$DOS_COMMAND_COM /C DEMO.BAT SECOND.TXT" \
    "${floppy_run[@]}" \
    'cls' \
    'set NOPAUSE=1' \
    'call DEMO.BAT' \
    'set NOPAUSE=' \
    'C:\SCREENTX.COM >C:\SCREEN.TXT' \
    'cls' \
    "$DOS_COMMAND_COM /C DEMO.BAT <C:\KEYS.TXT" \
    'C:\SCREENTX.COM >C:\PAUSED.TXT' \
    'cd \'
# A key for each PAUSE, and more.
dos_write "$work/KEYS.TXT" 'xxxxxxxxxx'

dos_run "$DOS_MACHINE" "$work" RUN.BAT || dos_finish

# Where DIRMARK finds no environment (DOS_SHELL_ENV_FOUND, DOS_SECOND_SHELL_ENV_FOUND), the demo
# says so and skips what needs DRV and CWD.
shell_way() { if [[ $1 -eq 1 ]]; then echo own; else echo second; fi; }
own_shell=$(shell_way "$DOS_SHELL_ENV_FOUND")
logs=("$work/BATTOOLS/LOG.TXT=$own_shell" "$work/LOGSCR.TXT=$own_shell-screen"
    "$work/BATTOOLS/SECOND.TXT=$(shell_way "$DOS_SECOND_SHELL_ENV_FOUND")"
    "$work/SCREEN.TXT=screen" "$work/PAUSED.TXT=paused")
if [[ $DOS_MOUNTS -eq 1 ]]; then
    logs+=("$work/FLOPPY.TXT=$own_shell")
fi
# The empty row of a second shell as it starts, where the engine's shell writes one.
child_blank=()
[[ $DOS_CHILD_SHELL_BLANK_LINE -eq 1 ]] && child_blank=(--child-blank-line)
if ! python3 "$DOS_SCRIPTS_DIR/demo_transcript.py" "${child_blank[@]}" "$transcript" "$log_screen" \
    "$DOS_PAUSE_PROMPT" "$DOS_LAST_DRIVE:" "${logs[@]}"; then
    dos_fail "DEMO.BAT did not show what the transcript says${4:+; the logs are kept in $work}"
fi
dos_finish "DEMO.BAT showed every tool's result in ${#logs[@]} logs and screens, pausing only without NOPAUSE"
