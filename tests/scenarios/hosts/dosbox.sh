# DOSBox 0.74 (Debian package dosbox), headless and silent: its own DOS with the scenario's
# folder mounted as C:, or a system booted from disk images. Sourced by run_dos.sh, which says
# what each fact and function means.
# shellcheck shell=bash disable=SC2034

DOS_HOST_NAME=DOSBox
DOS_HOST_PACKAGES=(dosbox)
DOS_HOST_MACHINES=(
    # name   machine=
    "vga      vgaonly"
    "svga_s3  svga_s3"
    "ega      ega"
    "cga      cga"
    "hercules hercules"
    "tandy    tandy"
    "pcjr     pcjr"
)
# The Tandy's video memory comes off the top of conventional memory.
DOS_HOST_MEMORY_KB=("* 640" "tandy 608")
# An instruction DOSBox cannot run ends DOSBox itself ("Exit to error: Illegal GRP4 Call 2").
DOS_HOST_INVALID_OPCODE_ENDS=1
DOS_HOST_OWN_DOS=dosbox
DOS_HOST_BOOTS=1

# The Debian DOSBox by its full name (DOSBOX names another program).
dosbox_program() {
    local dosbox=${DOSBOX:-dosbox}
    if ! command -v "$dosbox" >/dev/null 2>&1; then
        echo "run_dos: no '$dosbox' on this machine (Debian: apt-get install dosbox)" >&2
        return 1
    fi
    realpath "$(command -v "$dosbox")"
}

# DOSBox's configuration for MACHINE, headless and silent, without its autoexec.
dosbox_conf() {
    cat <<CONF
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=$(dos_machine_options "$1")
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[midi]
mpu401=none
mididevice=none
CONF
}

dos_host_run_folder() {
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
        # The autoexec's marker line never ran: EXIT, or a crash, ended DOSBox in the batch.
        echo "run_dos: DOSBox ($machine, $batch) ended before the batch did" >&2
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

# DOSBox is watched for FINISHED and ended then: the system runs no program to end it.
dos_host_exit_program() {
    :
}

dos_host_boot() {
    local machine=$1 scratch=$2 finished=$3 floppy=$4 dosbox image unit=2
    shift 4
    dosbox=$(dosbox_program) || { dos_host_failure="no DOSBox"; return 1; }
    dosbox_conf "$machine" >"$scratch/dosbox.conf"
    {
        echo '[autoexec]'
        for image in "$@"; do
            echo "imgmount $unit \"$image\" -size 512,${DOS_DISK_GEOMETRY[0]},${DOS_DISK_GEOMETRY[1]},${DOS_DISK_GEOMETRY[2]} -t hdd -fs none"
            unit=$((unit + 1))
        done
        echo "imgmount a \"$floppy\" -t floppy"
        echo 'boot -l a'
    } >>"$scratch/dosbox.conf"
    HOME=$scratch SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        "$dosbox" -conf "$scratch/dosbox.conf" >"$scratch/console.log" 2>&1 &
    local pid=$! seconds=${DOS_TIMEOUT:-30} started=$SECONDS status=0
    # DOSBox keeps running at the system's prompt once the batch is done, so it is watched for
    # FINISHED and ended then.
    while kill -0 $pid 2>/dev/null; do
        $finished && break
        if ((SECONDS - started >= seconds)); then
            status=124 dos_host_failure="did not finish within $seconds s"
            break
        fi
        sleep 0.2
    done
    if kill -0 $pid 2>/dev/null; then
        kill $pid
        wait $pid || true
    else
        wait $pid || true
        status=1 dos_host_failure="DOSBox ended before the batch did"
    fi
    return $status
}
