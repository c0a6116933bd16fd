#!/usr/bin/env bash
# run_dos.sh on the engine that DOS_ENGINE names: after a run the folder holds what C: held
# at its end, and the exit status says how the run went (0, 124 for a hung program, 1 for a
# batch that stopped halfway, an engine that ended on an error, or a batch or machine that is
# not there); and the shell's variables are the ones run_dos.sh states for the engine.
#
#   runner_test.sh [WORK_DIR [PART]]
#
# PART: folder (what the folder holds afterwards, the runs refused), hang (a hang, an
# instruction the CPU cannot run) or early_end (a batch that stops halfway, an emulator that
# ends in the batch); all three without.
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

work=$(dos_work_dir "${1:-}" "runner${2:+.$2}")
part=${2:-}

# Runs run_dos with the arguments after the first and checks that it ends with the first.
expect_run_status() {
    local want=$1 status=0
    shift
    run_dos "$@" 2>"$work/stderr.txt" || status=$?
    if [[ $status -ne $want ]]; then
        dos_fail "run_dos $*: expected status $want, got $status"
        cat "$work/stderr.txt" >&2
    fi
}

# Checks that each file of DIR that a ROW names ("FILE WHAT") holds WHAT, one line.
#   expect_files DIR ROW...
expect_files() {
    local dir=$1 row file want got
    shift
    for row in "$@"; do
        read -r file want <<<"$row"
        got=$(tr -d '\r' <"$dir/$file" 2>/dev/null || true)
        [[ $got == "$want" ]] || dos_fail "after the run ${dir##*/}/$file holds '${got:-nothing}', not '$want'"
    done
}

# The folder after a run, and the runs refused before they start.
folder_cases() {
    # A batch that makes a folder and a file in it, rewrites a file, deletes one and leaves one,
    # writes into empty folders, removes one, writes on drive D: (the folder D, made a drive as the
    # engine's DOS_FOLDER_DRIVES says) and lists the shell's variables.
    dir=$work/ends
    mkdir -p "$dir/EMPTY" "$dir/OUTER/INNER" "$dir/OLD" "$dir/D"
    printf 'kept\r\n' >"$dir/KEPT.TXT"
    printf 'old\r\n' >"$dir/CHANGED.TXT"
    printf 'gone\r\n' >"$dir/GONE.TXT"
    printf 'on d\r\n' >"$dir/D/KEPT.TXT"
    mount=()
    [[ $DOS_FOLDER_DRIVES == mount ]] && mount=('mount D D')
    dos_write "$dir/TEST.BAT" '@echo off' "${mount[@]}" 'mkdir NEW' 'echo made>NEW\MADE.TXT' \
        'echo new>CHANGED.TXT' 'del GONE.TXT' 'echo in>EMPTY\IN.TXT' 'echo inner>OUTER\INNER\IN.TXT' \
        'rmdir OLD' 'echo made on d>D:\MADE.TXT' 'set >SET.TXT'
    expect_run_status 0 "$DOS_MACHINE" "$dir" TEST.BAT
    files=(
        # file         what it must hold afterwards
        "KEPT.TXT      kept"
        "CHANGED.TXT   new"
        "NEW/MADE.TXT  made"
        "EMPTY/IN.TXT  in"
        "OUTER/INNER/IN.TXT inner"
        "D/KEPT.TXT    on d"
        "D/MADE.TXT    made on d"
    )
    expect_files "$dir" "${files[@]}"
    [[ ! -e $dir/GONE.TXT ]] || dos_fail "GONE.TXT, deleted by the batch, is still there"
    [[ ! -e $dir/OLD ]] || dos_fail "OLD, removed by the batch, is still there"
    variables=$(tr -d '\r' <"$dir/SET.TXT" 2>/dev/null || true)
    if [[ $variables != "$(printf '%s\n' "${DOS_SHELL_VARIABLES[@]}")" ]]; then
        dos_fail "the shell's variables are not DOS_SHELL_VARIABLES but:"$'\n'"$variables"
    fi
    [[ ! -e $dir/RUNDONE.TXT ]] || dos_fail "the runner's end marker RUNDONE.TXT was left behind"

    # With no hard disk (DOS_NO_HARD_DISK=1): the folder is the boot floppy's A:, current, and comes
    # back without the floppy's own files; a folder holding one of their names is refused, and so is
    # the option on an engine that cannot boot so.
    dir=$work/no_hard_disk
    mkdir -p "$dir"
    printf 'old\r\n' >"$dir/CHANGED.TXT"
    printf 'gone\r\n' >"$dir/GONE.TXT"
    dos_write "$dir/TEST.BAT" '@echo off' 'echo new>CHANGED.TXT' 'del GONE.TXT' 'mkdir NEW' \
        'echo made>A:\NEW\MADE.TXT' 'cd >A:\CD.TXT'
    if [[ $DOS_NO_HARD_DISK_BOOT -eq 1 ]]; then
        DOS_NO_HARD_DISK=1 expect_run_status 0 "$DOS_MACHINE" "$dir" TEST.BAT
        expect_files "$dir" "CHANGED.TXT new" "NEW/MADE.TXT made" "CD.TXT A:\\"
        for file in GONE.TXT KERNEL.SYS COMMAND.COM CONFIG.SYS AUTOEXEC.BAT README.TXT RUNDONE.TXT \
            RUNBACK.TXT; do
            [[ ! -e $dir/$file ]] || dos_fail "no hard disk: after the run the folder holds $file"
        done
        printf 'x\r\n' >"$dir/CONFIG.SYS"
    fi
    DOS_NO_HARD_DISK=1 expect_run_status 1 "$DOS_MACHINE" "$dir" TEST.BAT

    expect_run_status 1 "$DOS_MACHINE" "$dir" NONE.BAT
    expect_run_status 1 no_such_machine "$dir" TEST.BAT
}

# A run that hangs, and one on an instruction the CPU cannot run (which may hang).
hang_cases() {
    # A program that never ends (jmp $) is stopped after DOS_TIMEOUT seconds.
    dir=$work/hangs
    mkdir -p "$dir"
    printf '\xEB\xFE' >"$dir/HANG.COM"
    dos_write "$dir/TEST.BAT" '@echo off' 'HANG.COM'
    started=$SECONDS
    DOS_TIMEOUT=3 expect_run_status 124 "$DOS_MACHINE" "$dir" TEST.BAT
    # By the engine's own limit, not by an outer one: DOSBox-X's Node is killed 30 s later, which
    # gives 124 too, and a limit that ignored DOS_TIMEOUT would be the default 30 s. The bound
    # leaves 20 s for starting the engine on a loaded machine, and lies well before either.
    elapsed=$((SECONDS - started))
    ((elapsed < 3 + 20)) || dos_fail "a hang with DOS_TIMEOUT=3 was stopped after $elapsed s"
    grep -q "did not finish within 3 s" "$work/stderr.txt" ||
        dos_fail "the hang was not stopped by the engine's timeout of 3 s: $(cat "$work/stderr.txt")"

    # An instruction the CPU cannot run: DOSBox ends on it with its own error ("Exit to error:
    # Illegal GRP4 Call 2") and status 0, which must fail the run; elsewhere the CPU raises an
    # invalid-opcode interrupt, which DOSBox-X's DOS returns from to the instruction for ever,
    # so the run is stopped, and FreeDOS's handler ends the program, so the batch goes on
    # (measured): the engine's DOS_BAD_INSTRUCTION_STATUS.
    dir=$work/engine_error
    mkdir -p "$dir"
    printf '\xFE\xD0\xCD\x20' >"$dir/GRP4.COM" # FE /2 with a register operand, then int 20h
    dos_write "$dir/TEST.BAT" '@echo off' 'GRP4.COM' 'echo after>AFTER.TXT'
    DOS_TIMEOUT=3 expect_run_status "$DOS_BAD_INSTRUCTION_STATUS" "$DOS_MACHINE" "$dir" TEST.BAT
    if [[ $DOS_BAD_INSTRUCTION_STATUS -eq 0 ]]; then
        expect_files "$dir" "AFTER.TXT after"
    fi
}

# A batch that stops halfway, and an emulator that ends in the batch.
early_end_cases() {
    # A batch that stops halfway fails the run: DOS_STOP_COMMAND stops it (EXIT ends the shell, and
    # with it DOSBox and DOSBox-X; in FreeDOS a missing label ends the batch, and the autoexec goes
    # on).
    dir=$work/stops
    mkdir -p "$dir"
    dos_write "$dir/TEST.BAT" '@echo off' 'echo before>BEFORE.TXT' "$DOS_STOP_COMMAND" \
        'echo after>AFTER.TXT'
    expect_run_status 1 "$DOS_MACHINE" "$dir" TEST.BAT

    # The emulator that ends halfway through the batch (DOS_EMULATOR_END_COMMAND) fails the run, and
    # the runner says so.
    dir=$work/emulator_ends
    mkdir -p "$dir"
    printf '\xEA\xF0\xFF\x00\xF0' >"$dir/RESET.COM" # jmp far F000:FFF0
    dos_write "$dir/TEST.BAT" '@echo off' 'echo before>BEFORE.TXT' "$DOS_EMULATOR_END_COMMAND" \
        'echo after>AFTER.TXT'
    expect_run_status 1 "$DOS_MACHINE" "$dir" TEST.BAT
    grep -q "ended before the batch did" "$work/stderr.txt" ||
        dos_fail "an emulator that ended in the batch was not reported as such: $(cat "$work/stderr.txt")"
}

case $part in
    folder) folder_cases ;;
    hang) hang_cases ;;
    early_end) early_end_cases ;;
    "")
        folder_cases
        hang_cases
        early_end_cases
        ;;
    *)
        echo "runner_test.sh: no part '$part' (folder, hang or early_end)" >&2
        exit 1
        ;;
esac

dos_finish "run_dos.sh on $DOS_ENGINE_NAME: the folder and the exit statuses are as expected"
