# DOSBox's own DOS and shell (DOSBox 0.74: hosts/dosbox.sh). Sourced by run_dos.sh, which says
# what each fact means.
# shellcheck shell=bash disable=SC2034

DOS_SYSTEM_NAME=DOSBox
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
# Before a .COM's first instruction DOSBox writes its entry point (IP 0100h, CS the process
# header) and a zero word at SS:FFFAh, whatever the size of the program's block.
DOS_COM_START_WRITES=1
# Never met: DOSBox ends on such an instruction first.
DOS_INVALID_OPCODE_STATUS=
# EXIT ends the shell, and the run with it.
DOS_STOP_COMMAND='exit'
# EXIT ends the emulator too.
DOS_EMULATOR_END_COMMAND='exit'

dos_system_run() {
    if [[ ${DOS_HOST_OWN_DOS:-} != dosbox ]]; then
        echo "run_dos: DOSBox's own DOS runs in DOSBox only, not in $DOS_HOST_NAME" >&2
        return 1
    fi
    dos_host_run_folder "$@"
}
