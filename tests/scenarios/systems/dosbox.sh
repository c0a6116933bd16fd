# DOSBox 0.74 (Debian package dosbox) and its own DOS and shell, the scenario's folder mounted
# as C:. Sourced by run_dos.sh, which says what each fact means.
# shellcheck shell=bash disable=SC2034

DOS_ENGINE_NAME=DOSBox
DOS_MACHINES=(hercules cga tandy pcjr ega vgaonly svga_s3)
DOS_MACHINE=vgaonly
# The shell's environment lies right above its block; a second COMMAND.COM's below its own.
DOS_SHELL_ENV_FOUND=1
DOS_SECOND_SHELL_ENV_FOUND=1
DOS_COMMAND_COM='Z:\COMMAND.COM'
DOS_SHELL_VARIABLES=('PATH=Z:\' 'COMSPEC=Z:\COMMAND.COM' 'BLASTER=A220 I7 D1 H5 T6')
DOS_PAUSE_PROMPT='Press any key to continue.'
# A .COM loads into any free block that holds its file and process header.
DOS_SMALL_HOLES_KB=(4 40)
# "PROGRAM 2>FILE" gives the program an argument 2 and redirects its standard output (measured:
# DIRMARK 2>ERR.TXT >OUT.TXT leaves no ERR.TXT), as in DOSBox-X and FreeDOS.
DOS_STDERR_REDIRECT=0
# "Illegal command: MORE."
DOS_HAS_MORE=0
# Z: cannot be unmounted ("Virtual Drives can not be unMOUNTed.").
DOS_LAST_DRIVE=Z
DOS_CHILD_SHELL_REDIRECTS=1
DOS_CHILD_SHELL_BLANK_LINE=0
DOS_MOUNTS=1
DOS_FOLDER_DRIVES=mount
DOS_BOOT_FLOPPY=0
# With a floppy image on A: and C: current: C: and A: each its device's only letter (AX 4400h),
# B: and D: invalid (AX 0Fh).
DOS_FLOPPY_DRIVE_MAP=("0 17408" "0 17408" "1 15" "0 17408" "1 15")
# It boots no DOS of its own from a floppy.
DOS_NO_HARD_DISK_BOOT=0
DOS_NO_HARD_DISK_DRIVE_MAP=()
DOS_MOUSE_DRIVER=1
DOS_NO_MOUSE_MACHINES=()
DOS_TANDY_KB=608
# Before a .COM's first instruction DOSBox writes its entry point (IP 0100h, CS the process
# header) and a zero word at SS:FFFAh, whatever the size of the program's block.
DOS_COM_START_WRITES=1
# An instruction DOSBox cannot run ends DOSBox itself ("Exit to error: Illegal GRP4 Call 2").
DOS_BAD_INSTRUCTION_STATUS=1
# EXIT ends the shell, and the run with it.
DOS_STOP_COMMAND='exit'

dos_engine_run() {
    local machine=$1 dir=$2 batch=$3 dosbox
    dosbox=$(dosbox_program) || return 1
    local scratch status=0
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/dosbox.XXXXXX") || return 1
    dosbox_conf "$machine" >"$scratch/dosbox.conf"
    # The marker is written only if control comes back from the batch, so a batch that stopped
    # halfway (a crash, an unknown command ending it) cannot pass for one that finished.
    rm -f "$dir/RUNDONE.TXT"
    # CALL, because a batch started from the autoexec without it never returns and the final
    # exit would not run. HOME points into the scratch folder so DOSBox leaves ours alone; DOSBox
    # runs in DIR, where its MOUNT finds relative paths (DOSBox-X finds them beside C:'s files).
    (cd "$dir" && HOME=$scratch SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        timeout -k 5 "${DOS_TIMEOUT:-30}" "$dosbox" -conf "$scratch/dosbox.conf" \
        -c "mount c \"$dir\"" -c "c:" -c "call $batch" -c 'echo done>C:\RUNDONE.TXT' -c "exit") \
        >"$scratch/console.log" 2>&1 || status=$?
    if [[ $status -eq 124 || $status -eq 137 ]]; then
        echo "run_dos: DOSBox ($machine, $batch) did not finish within ${DOS_TIMEOUT:-30} s" >&2
        status=124
    elif [[ $status -ne 0 ]]; then
        echo "run_dos: DOSBox ($machine, $batch) exited with status $status" >&2
        status=1
    elif [[ ! -f $dir/RUNDONE.TXT ]]; then
        echo "run_dos: $batch did not run to its end on $machine" >&2
        status=1
    fi
    if [[ $status -ne 0 ]]; then
        echo "--- DOSBox console, last lines:" >&2
        tail -n 20 "$scratch/console.log" >&2
    fi
    rm -f "$dir/RUNDONE.TXT"
    rm -rf "$scratch"
    return $status
}
