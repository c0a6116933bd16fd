# QEMU (Debian package qemu-system-x86, its software CPU: no KVM needed), a PC with SeaBIOS and
# its VGA BIOS, headless: it boots a system from disk images. Sourced by run_dos.sh, which says
# what each fact and function means.
# shellcheck shell=bash disable=SC2034

DOS_HOST_NAME=QEMU
DOS_HOST_PACKAGES=(qemu-system-x86)
DOS_HOST_MACHINES=(
    # name      options
    "vga         -vga std"
    "svga_cirrus -vga cirrus"
    "svga_vmware -vga vmware"
    "isa_vga     -M isapc"
    "no_video    -vga none"
)
# SeaBIOS keeps the top 1 KB of conventional memory for its extended BIOS data area.
DOS_HOST_MEMORY_KB=("* 639")
# The CPU raises the invalid-opcode interrupt (6) for the DOS to handle.
DOS_HOST_INVALID_OPCODE_ENDS=0
DOS_HOST_OWN_DOS=
DOS_HOST_BOOTS=1

# The debug-exit device ends QEMU at once when a program writes to its port: with status
# VALUE * 2 + 1, which no error of QEMU's own gives.
kQemuExitPort=0xf4 kQemuExitValue=0x20 kQemuExitName=QEMUEXIT.COM

dos_host_exit_program() {
    # mov al,VALUE / out PORT,al / int 20h
    printf '%b' "\\xB0\\x${kQemuExitValue#0x}\\xE6\\x${kQemuExitPort#0x}\\xCD\\x20" >"$1/$kQemuExitName"
    echo "$kQemuExitName"
}

dos_host_boot() {
    local machine=$1 scratch=$2 floppy=$4 image index=0 status=0 options
    shift 4
    if ! command -v qemu-system-i386 >/dev/null 2>&1; then
        dos_host_failure="no qemu-system-i386 on this machine (Debian: apt-get install qemu-system-x86)"
        return 1
    fi
    local drives=(-drive "file=$floppy,if=floppy,format=raw,index=0")
    for image in "$@"; do
        drives+=(-drive "file=$image,if=ide,format=raw,index=$index")
        index=$((index + 1))
    done
    read -ra options <<<"$(dos_machine_options "$machine")"
    # The system asks QEMU to end (dos_host_exit_program), so it is not watched: it runs until
    # it ends or the time is up, when its screen is read through the monitor before it is ended.
    # The guest's clock follows the instructions it ran (icount, 8 ns each, and no waiting when
    # it halts): on the host's clock FreeDOS's kernel now and then stopped for good in its disk
    # set-up on a loaded machine (measured: 7 of 120 tests under ctest -j15, none of 160 so).
    qemu-system-i386 -accel tcg -icount shift=3,sleep=off -display none -no-reboot "${drives[@]}" -boot a -m 16 \
        -device "isa-debug-exit,iobase=$kQemuExitPort,iosize=0x01" "${options[@]}" \
        -monitor "unix:$scratch/monitor,server,nowait" >"$scratch/console.log" 2>&1 </dev/null &
    local qemu=$! timer ended
    sleep "${DOS_TIMEOUT:-30}" &
    timer=$!
    wait -n -p ended "$qemu" "$timer" || status=$?
    if [[ $ended == "$timer" ]]; then
        {
            echo "the screen when the time was up:"
            python3 "$DOS_SCRIPTS_DIR/hosts/qemu-screen.py" "$scratch/monitor" 2>&1
        } >>"$scratch/console.log"
        kill "$qemu"
        wait "$qemu" || true
        status=124
    else
        kill "$timer"
        wait "$timer" 2>/dev/null || true
    fi
    case $status in
        $((kQemuExitValue * 2 + 1))) return 0 ;;
        124) dos_host_failure="did not finish within ${DOS_TIMEOUT:-30} s" ;;
        0) dos_host_failure="QEMU ended before the batch did (the PC reset or powered off)" status=1 ;;
        *) dos_host_failure="QEMU exited with status $status" status=1 ;;
    esac
    return $status
}
