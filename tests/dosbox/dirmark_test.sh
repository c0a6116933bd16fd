#!/usr/bin/env bash
# DIRMARK.COM in DOSBox: in the shell itself (nothing on standard output, status 0, DRV and CWD
# last in SET and readable as %CWD%, replaced by a second run elsewhere), under a secondary
# COMMAND.COM (no block above it: status 2), and under the stand-in interpreter STANDIN.EXE, whose
# environment block has the size each case asks for and which shows DIRMARK's standard error.
#
#   dirmark_test.sh DIRMARK.COM STANDIN.EXE [WORK_DIR]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/run_dosbox.sh"

program=${1:?usage: dirmark_test.sh DIRMARK.COM STANDIN.EXE [WORK_DIR]}
standin=${2:?usage: dirmark_test.sh DIRMARK.COM STANDIN.EXE [WORK_DIR]}
for file in "$program" "$standin"; do
    [[ -f $file ]] || { echo "no $file: build the DIRMARK and STANDIN targets first" >&2; exit 1; }
done
dos_work_dir "${3:-}" dirmark
repo=$(cd "$DOSBOX_SCRIPTS_DIR/../.." && pwd)
notice=$(dos_notice)

failures=0
fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}
# expect_file NAME LINE...: the file holds exactly these lines, each ended by CR LF.
expect_file() {
    local name=$1
    shift
    local expected
    expected=$(printf '%s\r\n' "$@")
    if [[ ! -f $work/$name ]]; then
        fail "$name was not written"
    elif [[ $(cat "$work/$name") != "$expected" ]]; then
        fail "$name differs; expected, then got:"
        printf '%s\n' "$expected" >&2
        cat "$work/$name" >&2
    fi
}

cp "$program" "$work/DIRMARK.COM"
cp "$standin" "$work/STANDIN.EXE"
mkdir -p "$work/SUB" "$work/DEEPNAME/SUBDIR"
dos_add_status_reader "$work"
# The second COMMAND.COM keeps its environment below its own block.
dos_write "$work/SECOND.BAT" '@echo off' 'C:\DIRMARK.COM' 'call C:\ERRLVL.BAT second'
dos_write "$work/TEST.BAT" '@echo off' \
    'DIRMARK.COM > SHELL1.TXT' 'call ERRLVL.BAT shell1' \
    'set > SET1.TXT' 'echo [%DRV%][%CWD%]> READ1.TXT' \
    'cd SUB' 'C:\DIRMARK.COM' 'cd \' 'call ERRLVL.BAT shell2' \
    'set > SET2.TXT' 'echo [%DRV%][%CWD%]> READ2.TXT' \
    'Z:\COMMAND.COM /C SECOND.BAT' 'set DRV=' 'set CWD=' \
    'STANDIN.EXE 0 DIRMARK.COM > NOBLOCK.TXT' \
    'cd SUB' 'C:\STANDIN.EXE 64 C:\DIRMARK.COM > C:\NEITHER.TXT' \
    'cd \DEEPNAME\SUBDIR' 'C:\STANDIN.EXE 80 C:\DIRMARK.COM > C:\NOCWD.TXT' 'cd \'

status=0
run_dosbox vgaonly "$work" TEST.BAT || status=$?
[[ $status -eq 77 ]] && exit 77
[[ $status -ne 0 ]] && fail "DOSBox run failed (status $status)"

for run in shell1:0 shell2:0 second:2; do
    got=$(dos_status "$work" "${run%:*}")
    [[ $got == "${run#*:}" ]] || fail "${run%:*}: expected status ${run#*:}, got ${got:-nothing}"
done
[[ -f $work/SHELL1.TXT && ! -s $work/SHELL1.TXT ]] || fail "DIRMARK wrote to standard output"
shell_variables=('PATH=Z:\' 'COMSPEC=Z:\COMMAND.COM' 'BLASTER=A220 I7 D1 H5 T6')
expect_file SET1.TXT "${shell_variables[@]}" 'DRV=C:' 'CWD=\'
expect_file READ1.TXT '[C:][\]'
expect_file SET2.TXT "${shell_variables[@]}" 'DRV=C:' 'CWD=\SUB'
expect_file READ2.TXT '[C:][\SUB]'

# The stand-in's block holds a copy of the shell's variables, 58 bytes once DRV and CWD are
# deleted again.
banner="$notice Set DRV and CWD."
expect_file NOBLOCK.TXT "$banner" "Sorry can't find Parent environment." 'STATUS 2'
expect_file NEITHER.TXT "$banner" 'No room in environment for DRV=C:' \
    'No room in environment for CWD=\SUB' "${shell_variables[@]}" 'STATUS 1'
expect_file NOCWD.TXT "$banner" 'No room in environment for CWD=\DEEPNAME\SUBDIR' \
    "${shell_variables[@]}" 'DRV=C:' 'STATUS 1'

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed${3:+; the DOS folder is kept in $work}" >&2
    exit 1
fi
echo "DIRMARK.COM stored DRV and CWD and reported every case as expected in DOSBox"
