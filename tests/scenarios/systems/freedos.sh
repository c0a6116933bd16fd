# FreeDOS (kernel 2040, FreeCOM 0.82 pl 3) booted from its floppy, with the scenario's folder as
# a FAT16 hard disk C:, in any host that boots disk images. Sourced by run_dos.sh, which says what
# each fact means.
#
# The floppy comes from outside the project and is never committed: a 1.44 MB FAT12 boot floppy
# holding the FreeDOS kernel (KERNEL.SYS, build 2040: "FreeDOS kernel version 0.0.40", DOS 7.10)
# and the FreeCOM command interpreter (COMMAND.COM, "FreeCom version 0.82 pl 3 XMS_Swap [Dec 10
# 2003]"), with CONFIG.SYS (SWITCHES=/N, DOS=HIGH, FILES=20, BUFFERS=20, SHELL=A:\COMMAND.COM
# /E:512 /MSG /P), an AUTOEXEC.BAT that only clears the screen, and a README.TXT. It is the file
# bootdisks/freedos.boot.disk.1.4MB.img of the public repository codercowboy/freedosbootdisks,
# unchanged. The kernel and FreeCOM are free software under the GNU General Public License
# (FreeCOM's own text says version 2 or any later version); the FreeDOS project publishes their
# sources, in the repositories FDOS/kernel and FDOS/freecom on GitHub. The suite reads it from
# ../shared/freedos/ beside the checkout, or from the file FREEDOS_FLOPPY names, and boots a copy
# of it for each run, with an AUTOEXEC.BAT that calls the scenario's batch file.
# shellcheck shell=bash disable=SC2034

DOS_SYSTEM_NAME=FreeDOS
# FreeCOM (CONFIG.SYS: SHELL=A:\COMMAND.COM /E:512 /MSG /P) keeps its environment in the last
# block of the arena, above a block of its messages; a second FreeCOM right above its own block.
# Both are the blocks their process headers name.
DOS_SHELL_ENV_FOUND=1
DOS_SECOND_SHELL_ENV_FOUND=1
DOS_COMMAND_COM='A:\COMMAND.COM'
# FreeCOM's own PATH, and COMSPEC.
DOS_SHELL_VARIABLES=('PATH=.' 'COMSPEC=A:\COMMAND.COM')
DOS_PAUSE_PROMPT='Press any key to continue . . .'
DOS_SMALL_HOLES_KB=(4 40)
# FreeCOM 0.82 takes "2>" for an argument "2" and ">".
DOS_STDERR_REDIRECT=0
# MORE is an external program of FreeDOS's, not on this floppy.
DOS_HAS_MORE=0
# A: is the boot floppy, B: its phantom (selecting it is allowed, reading it waits for a key),
# C: the hard disk: the last, but where the runner makes a D: (below).
DOS_LAST_DRIVE=C
# A FreeCOM whose standard output is redirected loses what its internal commands write (ECHO,
# SET, to that file or another): a child shell's output is seen only in files it writes itself.
DOS_CHILD_SHELL_REDIRECTS=0
# A second FreeCOM (BATRUN's child, COMMAND /C) writes an empty row to the screen as it starts,
# before the batch file's first line: its echo is on until the batch's @ECHO OFF.
DOS_CHILD_SHELL_BLANK_LINE=1
# No MOUNT or IMGMOUNT: the drives are the ones the runner boots with. A folder D of C: is also
# a second hard disk, D: (FreeDOS gives the first partition of each disk a letter in turn), and
# after the run the folder holds what D: held: the two are not one folder while the batch runs.
DOS_MOUNTS=0
DOS_FOLDER_DRIVES=boot
# It boots from the floppy on A:, its one floppy drive; B: is A:'s phantom.
DOS_BOOT_FLOPPY=1
# C: current: C: its only letter (AX 4400h), A: and B: both the floppy's letter A: (AX 4401h),
# D: invalid (AX 0Fh).
DOS_FLOPPY_DRIVE_MAP=("0 17408" "0 17409" "0 17409" "0 17408" "1 15")
# DOS_NO_HARD_DISK=1 boots it from the floppy alone (A: current): A: and B: both the floppy's
# letter A: (AX 4401h), C: and D: invalid (AX 0Fh); the current drive's answer is A:'s.
DOS_NO_HARD_DISK_BOOT=1
DOS_NO_HARD_DISK_DRIVE_MAP=("0 17409" "0 17409" "0 17409" "1 15" "1 15")
DOS_MOUSE_DRIVER=0
DOS_NO_MOUSE_MACHINES=()
# Measured with HOLERUN: nothing above a .COM's block changes (the six bytes there are DOSBox's
# own DOS's, which does not run here).
DOS_COM_START_WRITES=0
# Its invalid-opcode handler ends the program, and the batch goes on (measured in QEMU).
DOS_INVALID_OPCODE_STATUS=0
# EXIT does nothing in the permanent FreeCOM (/P) and the batch goes on; a GOTO to a label that
# is not there ends the batch file.
DOS_STOP_COMMAND='goto nolabel'
# A jump to the BIOS's reset vector (RESET.COM, which the runner's test writes) ends DOSBox, and
# QEMU, which is told not to reboot.
DOS_EMULATOR_END_COMMAND='RESET.COM'

# The boot floppy, checked by its sha256 (tests/scenarios/CMakeLists.txt leaves the engines of
# this system out where it is not there).
FREEDOS_FLOPPY=${FREEDOS_FLOPPY:-$(cd "$DOS_SCRIPTS_DIR/../.." && pwd)/../shared/freedos/freedos-boot-1440k.img}
kFreedosFloppySha256=2546c15c6cba5814f7a318b1ef4e24158504d73dd24ba6eb6133ffe87686a056
# The hard disk's geometry: 40 cylinders, 16 heads, 63 sectors of 512 bytes, one FAT16
# partition from sector 63 (the first track holds the partition table).
kFreedosCylinders=40 kFreedosHeads=16 kFreedosSectors=63
DOS_DISK_GEOMETRY=("$kFreedosSectors" "$kFreedosHeads" "$kFreedosCylinders")

# Writes a partition table with one active FAT16 partition (type 06h) from sector 63 to the end
# of the disk into the first sector of IMAGE.
freedos_partition_table() {
    local image=$1 sectors=$((kFreedosCylinders * kFreedosHeads * kFreedosSectors))
    local count=$((sectors - kFreedosSectors)) last_cylinder=$((kFreedosCylinders - 1))
    # Status, CHS of the first sector (head 1, sector 1, cylinder 0), type, CHS of the last,
    # first sector and count as little-endian double words.
    local entry
    entry=$(printf '\\x80\\x01\\x01\\x00\\x06\\x%02x\\x%02x\\x%02x' $((kFreedosHeads - 1)) \
        $((kFreedosSectors | (last_cylinder >> 8) << 6)) $((last_cylinder & 255)))
    entry+=$(printf '\\x%02x' $((kFreedosSectors & 255)) $((kFreedosSectors >> 8)) 0 0 \
        $((count & 255)) $((count >> 8 & 255)) $((count >> 16 & 255)) $((count >> 24)))
    # shellcheck disable=SC2059
    printf "$entry" | dd of="$image" bs=1 seek=446 conv=notrunc status=none
    printf '\x55\xaa' | dd of="$image" bs=1 seek=510 conv=notrunc status=none
}

kDoneMarker=RUNDONE.TXT kBackMarker=RUNBACK.TXT
# The files of the boot floppy, which a folder of the run must not hold where DOS_NO_HARD_DISK
# puts the folder on the floppy, and which are not copied back from it.
kFreedosFloppyFiles=(AUTOEXEC.BAT COMMAND.COM CONFIG.SYS KERNEL.SYS README.TXT)

# Makes IMAGE a hard disk with one FAT16 partition holding the files and folders of FOLDER.
freedos_disk() {
    local image=$1 folder=$2 partition=$1@@$((kFreedosSectors * 512))
    truncate -s $((kFreedosCylinders * kFreedosHeads * kFreedosSectors * 512)) "$image"
    freedos_partition_table "$image"
    mformat -i "$partition" -t $kFreedosCylinders -h $kFreedosHeads -s $kFreedosSectors \
        -H $kFreedosSectors :: || return 1
    freedos_copy_in "$partition" "$folder"
}

# Copies the files and folders of FOLDER into the root of the FAT file system IMAGE.
freedos_copy_in() {
    local image=$1 folder=$2
    if compgen -G "$folder/*" >/dev/null; then
        mcopy -s -p -m -i "$image" "$folder"/* :: || return 1
    fi
}

# Empties FOLDER and fills it with what the FAT file system IMAGE holds, but the boot floppy's
# own files FILE... where IMAGE is that floppy (KIND "floppy").
#   freedos_copy_back IMAGE FOLDER [KIND FILE...]
freedos_copy_back() {
    local image=$1 folder=$2 kind=${3:-} name
    find "$folder" -mindepth 1 -delete
    if mdir -b -i "$image" :: 2>/dev/null | grep -q .; then
        mcopy -s -p -m -n -i "$image" '::*' "$folder/" || return 1
    fi
    if [[ $kind == floppy ]]; then
        for name in "${@:4}"; do
            rm -f "$folder/$name"
        done
    fi
}

# DOS_NO_HARD_DISK=1 boots FreeDOS from its one floppy with no hard disk (A: its only drive, B:
# A:'s phantom), the run's folder on that floppy: the home drive, where the batch runs and its
# results are, is A: then, and C: otherwise. Both ways are one run: the same autoexec, markers
# and copy back, from the home drive's file system.
dos_system_run() {
    local machine=$1 dir=$2 batch=$3 where="FreeDOS on $DOS_HOST_NAME ($1, $3"
    if [[ $DOS_HOST_BOOTS -ne 1 ]]; then
        echo "run_dos: $DOS_HOST_NAME boots no disk images, so no FreeDOS" >&2
        return 1
    fi
    if [[ ! -f $FREEDOS_FLOPPY ]]; then
        echo "run_dos: no FreeDOS floppy $FREEDOS_FLOPPY (FREEDOS_FLOPPY names another)" >&2
        return 1
    fi
    if [[ $(sha256sum <"$FREEDOS_FLOPPY") != "$kFreedosFloppySha256  -" ]]; then
        echo "run_dos: $FREEDOS_FLOPPY is not the FreeDOS floppy the facts were measured on" \
            "(sha256 $kFreedosFloppySha256)" >&2
        return 1
    fi
    local scratch status=0 name failure="" dos_host_failure=""
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/freedos.XXXXXX") || return 1
    local disk=$scratch/hd.img second=$scratch/hd2.img floppy=$scratch/fd.img disks=()
    local home=$disk@@$((kFreedosSectors * 512)) drive=C kind=disk made=1 ender
    export MTOOLS_SKIP_CHECK=1
    cp "$FREEDOS_FLOPPY" "$floppy"
    chmod u+w "$floppy"
    mkdir "$scratch/ender"
    # The program that asks the host to end, where it has one, goes onto the floppy too.
    ender=$(dos_host_exit_program "$scratch/ender")
    local floppy_files=("${kFreedosFloppyFiles[@]}")
    [[ -z $ender ]] || floppy_files+=("$ender")
    if [[ ${DOS_NO_HARD_DISK:-0} == 1 ]]; then
        home=$floppy drive=A kind=floppy
        where+=", no hard disk"
        for name in "${floppy_files[@]}" D; do
            [[ -e $dir/$name ]] && made=0
        done
        [[ $made -eq 1 ]] && { freedos_copy_in "$floppy" "$dir" || made=0; }
    elif ! freedos_disk "$disk" "$dir" || { [[ -d $dir/D ]] && ! freedos_disk "$second" "$dir/D"; }; then
        made=0
    fi
    if [[ $made -ne 1 ]]; then
        echo "run_dos: could not make the disks of $dir (with DOS_NO_HARD_DISK=1 its files" \
            "go onto the boot floppy, which has no room for a D or for ${floppy_files[*]})" >&2
        rm -rf "$scratch"
        return 1
    fi
    [[ $kind == disk ]] && disks+=("$disk")
    [[ -f $second ]] && disks+=("$second")
    # The batch's last line writes one marker, the autoexec another once control is back from it:
    # a batch that stopped halfway (a missing label ends it, and FreeCOM goes on with its
    # caller) leaves the second without the first.
    cp "$dir/$batch" "$scratch/given.bat"
    { cat "$dir/$batch" && printf '\r\n%s\r\n' "echo done>$drive:\\$kDoneMarker"; } >"$scratch/$batch"
    mcopy -o -i "$home" "$scratch/$batch" "::$batch"
    local autoexec=('@echo off' "$drive:" "call $batch" "echo back>$drive:\\$kBackMarker")
    if [[ -n $ender ]]; then
        mcopy -o -i "$floppy" "$scratch/ender/$ender" "::$ender"
        autoexec+=("A:\\$ender")
    fi
    printf '%s\r\n' "${autoexec[@]}" >"$scratch/AUTOEXEC.BAT"
    mcopy -o -i "$floppy" "$scratch/AUTOEXEC.BAT" ::AUTOEXEC.BAT
    freedos_back_written() {
        mdir -b -i "$home" "::$kBackMarker" >/dev/null 2>&1
    }
    dos_host_boot "$machine" "$scratch" freedos_back_written "$floppy" "${disks[@]}" || status=$?
    if [[ $status -ne 0 ]]; then
        failure=$dos_host_failure
    elif ! freedos_back_written; then
        status=1 failure="$DOS_HOST_NAME ended before the batch did"
    elif ! mdir -b -i "$home" "::$kDoneMarker" >/dev/null 2>&1; then
        status=1 failure="$batch did not run to its end"
    else
        # The home drive back into the folder, which then holds what it held at the end,
        # deletions included, and the batch as it was given, without the marker's line.
        if ! freedos_copy_back "$home" "$dir" "$kind" "${floppy_files[@]}" ||
            { [[ -f $second ]] && ! freedos_copy_back "$second@@$((kFreedosSectors * 512))" "$dir/D"; }; then
            status=1 failure="could not copy the disks back into $dir"
        fi
        rm -f "$dir/$kDoneMarker" "$dir/$kBackMarker"
        cp "$scratch/given.bat" "$dir/$batch"
    fi
    if [[ $status -ne 0 ]]; then
        echo "run_dos: $where): $failure" >&2
        echo "--- $DOS_HOST_NAME console, last lines:" >&2
        tail -n 20 "$scratch/console.log" >&2
    fi
    rm -rf "$scratch"
    return $status
}
