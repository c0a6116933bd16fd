# DOSBox-X's own DOS and shell (DOSBox-X: hosts/dosbox-x.sh). Sourced by run_dos.sh, which says
# what each fact means.
# shellcheck shell=bash disable=SC2034,SC2016

DOS_SYSTEM_NAME=DOSBox-X
# Its shell and second shells keep their environment below their own block.
DOS_SHELL_ENV_FOUND=1
DOS_SECOND_SHELL_ENV_FOUND=1
DOS_COMMAND_COM='Z:\COMMAND.COM'
DOS_SHELL_VARIABLES=('PATH=Z:\;Z:\SYSTEM;Z:\BIN;Z:\DOS;Z:\4DOS;Z:\DEBUG;Z:\TEXTUTIL'
    'COMSPEC=Z:\COMMAND.COM' 'PROMPT=$P$G' 'BLASTER=A220 I7 D1 H5 P330 T6')
DOS_PAUSE_PROMPT='Press any key to continue . . .'
# EXEC refuses a .COM (error 8) unless the block left after its environment holds the file and
# 1,513 to 1,536 bytes more, the process header among them: measured with files of 2 to 3,200
# bytes in free blocks of 2, 3 and 4 KB. A 4 KB block is too small for a 2.8 KB tool, a 5 KB
# one holds it.
DOS_SMALL_HOLES_KB=(5 40)
# As in DOSBox: "2" becomes an argument.
DOS_STDERR_REDIRECT=0
# MORE stops after 24 rows of a longer text (its headless build crashes while MORE waits for a
# key, so the suite does not run it).
DOS_HAS_MORE=1
DOS_LAST_DRIVE=Z
DOS_CHILD_SHELL_REDIRECTS=1
DOS_CHILD_SHELL_BLANK_LINE=0
DOS_MOUNTS=1
DOS_FOLDER_DRIVES=mount
DOS_BOOT_FLOPPY=0
# With a floppy image on A: and C: current: C: its only letter (AX 0700h), A: and B: both the
# floppy's letter A: (AX 0701h), D: invalid (AX 0Fh).
DOS_FLOPPY_DRIVE_MAP=("0 1792" "0 1793" "0 1793" "0 1792" "1 15")
# It boots no DOS of its own from a floppy.
DOS_NO_HARD_DISK_BOOT=0
DOS_NO_HARD_DISK_DRIVE_MAP=()
DOS_MOUSE_DRIVER=1
# Its PCjr has no mouse driver: int 33h points at the BIOS, and AX stays 0.
DOS_NO_MOUSE_MACHINES=(pcjr)
# It writes nothing above a .COM's block.
DOS_COM_START_WRITES=0
# Its invalid-opcode handler returns to the instruction for ever: the run is stopped.
DOS_INVALID_OPCODE_STATUS=124
# EXIT ends the shell, and the run with it.
DOS_STOP_COMMAND='exit'
# EXIT ends the emulator too.
DOS_EMULATOR_END_COMMAND='exit'

dos_system_run() {
    if [[ ${DOS_HOST_OWN_DOS:-} != dosbox-x ]]; then
        echo "run_dos: DOSBox-X's own DOS runs in DOSBox-X only, not in $DOS_HOST_NAME" >&2
        return 1
    fi
    dos_host_run_folder "$@"
}
