#!/usr/bin/env bash
# HWPROBE.COM on the engine's machines: the exit status for every selector on each video
# adapter, the spellings that must mean the same thing, and the report that "?" prints, byte for
# byte on every machine.
#
#   hwprobe_test.sh HWPROBE.COM [WORK_DIR [MACHINE...]]
#
# WORK_DIR/ENGINE (emptied first) keeps each machine's folder afterwards, with the report in
# OUT.TXT; without WORK_DIR (or with an empty one) a temporary folder is used and removed. With
# MACHINEs, only those of them that the engine has; exit status 77 when it has none of them.
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

program=${1:?usage: hwprobe_test.sh HWPROBE.COM [WORK_DIR [MACHINE...]]}
dos_need_files "$program"
work=$(dos_work_dir "${2:-}" hwprobe)
wanted=("${@:3}")
# What each machine's card gives, as hwprobe's rules turn it into codes: the adapter (A), display
# (D) and video memory (V) codes. A row runs on every engine whose host has its machine
# (DOS_MACHINES); the system memory (S) code and the figure beside it come from the host's
# DOS_HOST_MEMORY_KB, the mouse (M) code from the system's mouse driver (DOS_MOUSE_DRIVER,
# DOS_NO_MOUSE_MACHINES) and the COMSPEC drive (C) from its COMSPEC. Measured with a probe of
# ours (int 10h 1A00h and 12h/10h, int 11h, int 12h, int 33h, port 3BAh):
#   mda       no 1A00h, no 12h/10h, equipment word mono, 3BAh bit 7 still: an MDA with 4 KB,
#             a size the rules give no code (99);
#   hercules  the same, but 3BAh bit 7 toggles: 64 KB;
#   cga_mono  the BIOS tells a colour CGA (equipment word 80x25 colour), so colour it is;
#   ega       12h/10h: colour, 256 KB, switches 9 (enhanced colour);
#   mcga      1A00h: code 0Ch, MCGA with an analog colour display;
#   svga_*    a VGA as far as the BIOS tells (S3 Trio in DOSBox, Cirrus and VMware SVGA in QEMU);
#   isa_vga   QEMU's ISA PC, whose VGA BIOS answers as the PCI one does;
#   no_video  QEMU with no video card and so no video BIOS: the equipment word tells colour 80x25.
machines=(
    # machine    A D  V
    "vga         4 5  5"
    "svga_s3     4 5  5"
    "svga_cirrus 4 5  5"
    "svga_vmware 4 5  5"
    "isa_vga     4 5  5"
    "mcga        5 5  3"
    "ega         3 3  5"
    "cga         2 2  1"
    "cga_mono    2 2  1"
    "hercules    6 1  3"
    "mda         1 1 99"
    "tandy       2 2  1"
    "pcjr        2 2  1"
    "no_video    2 2  1"
)
# hwprobe's rule for the system memory code.
memory_code() {
    case $1 in
        256) echo 1 ;;
        512) echo 2 ;;
        640) echo 3 ;;
        *) (($1 > 640)) && echo 4 || echo 99 ;;
    esac
}
comspec=$(printf '%s\n' "${DOS_SHELL_VARIABLES[@]}" | sed -n 's/^COMSPEC=//p')
comspec_code=$(($(printf '%d' "'${comspec:0:1}") - 64))
# The report's lines that the machine's codes decide; the others are the golden screen's.
#   report_line SELECTOR CODE [KB]
report_line() {
    case $1 in
        A) printf 'A -       Adapter : %2d' "$2" ;;
        C) printf 'C -       Comspec : %2d  (%s)' "$2" "$comspec" ;;
        D) printf 'D -       Monitor : %2d' "$2" ;;
        M) printf 'M -         Mouse : %2d' "$2" ;;
        S) printf 'S - System Memory : %2d  (%4dK)' "$2" "$3" ;;
        V) printf 'V -  Video Memory : %2d' "$2" ;;
    esac
}
selectors=(A D V S M C)
repo=$(cd "$DOS_SCRIPTS_DIR/../.." && pwd)

# Writes the report expected on a machine with these codes into FILE: the golden screen (DOSBox's
# vga) with the authorship notice taken from the program's source and the machine's six lines,
# each line ended by CR LF as DOS text is.
#   expected_report FILE A D V S M C KB
expected_report() {
    local file=$1 i
    local -a lines=()
    for i in "${!selectors[@]}"; do
        lines+=("$(report_line "${selectors[i]}" "${@:i+2:1}" "$8")")
    done
    NOTICE=$(dos_notice) LINES=$(printf '%s\n' "${lines[@]}") perl -pe '
        BEGIN { %line = map { substr($_, 0, 1) => $_ } split /\n/, $ENV{LINES} }
        s/<notice>/$ENV{NOTICE}/; s/^([ACDMSV]) - .*?(\r?)$/$line{$1}$2/' \
        "$repo/tests/golden/hwprobe_dosbox_vgaonly.txt" >"$file"
}

ran=()
for row in "${machines[@]}"; do
    read -r machine a d v <<<"$row"
    dos_has_machine "$machine" || continue
    [[ ${#wanted[@]} -eq 0 || " ${wanted[*]} " == *" $machine "* ]] || continue
    mouse=2 mouse_fact="DOS_MOUSE_DRIVER $DOS_MOUSE_DRIVER"
    if [[ $DOS_MOUSE_DRIVER -eq 1 && " ${DOS_NO_MOUSE_MACHINES[*]} " != *" $machine "* ]]; then
        mouse=1
    elif [[ $DOS_MOUSE_DRIVER -eq 1 ]]; then
        mouse_fact="DOS_NO_MOUSE_MACHINES has $machine"
    fi
    kb=$(dos_memory_kb "$machine")
    s=$(memory_code "$kb")
    codes=("$a" "$d" "$v" "$s" "$mouse" "$comspec_code")
    # Where each expected code comes from, for the failure's message.
    facts=("the card's row" "the card's row" "the card's row"
        "the host's DOS_HOST_MEMORY_KB: $kb KB" "the system's $mouse_fact"
        "the system's COMSPEC $comspec")
    adapter=$a

    # Each case: the command line after HWPROBE.COM, the status it must end with, and the fact
    # that status comes from.
    cases=()
    for i in "${!selectors[@]}"; do
        cases+=("${selectors[i]}|${codes[i]}|${facts[i]}")
    done
    # The screen goes into a file for the report's check.
    cases+=("? >OUT.TXT|$adapter|${facts[0]}")
    if [[ $machine == "$DOS_MACHINE" ]]; then
        # A case per spelling is enough on one machine: the selector reading does not depend
        # on the hardware.
        cases+=(
            "a|$adapter|${facts[0]}"
            "d|${codes[1]}|${facts[1]}"
            "?|$adapter|${facts[0]}"
            "|$adapter|${facts[0]}"
            "adapter|$adapter|${facts[0]}"
            "help|99|a word that is no selector"
            "x a|99|a word that is no selector"
        )
    fi

    dir=$work/$machine
    mkdir -p "$dir"
    cp "$program" "$dir/HWPROBE.COM"
    dos_add_status_reader "$dir"
    batch=('@echo off')
    for i in "${!cases[@]}"; do
        IFS='|' read -r args _ <<<"${cases[i]}"
        batch+=("HWPROBE.COM${args:+ $args}" "call ERRLVL.BAT c$i")
    done
    dos_write "$dir/TEST.BAT" "${batch[@]}"

    dos_run "$machine" "$dir" TEST.BAT || continue
    ran+=("$machine")
    for i in "${!cases[@]}"; do
        IFS='|' read -r args want fact <<<"${cases[i]}"
        got=$(dos_status "$dir" "c$i")
        if [[ $got != "$want" ]]; then
            dos_fail "$machine: HWPROBE.COM${args:+ $args}: expected status $want ($fact)," \
                "got ${got:-nothing}"
        fi
    done
    # Byte for byte: a report whose lines end in anything but CR LF fails too.
    expected_report "$dir/EXPECTED.TXT" "${codes[@]}" "$kb"
    if ! cmp -s "$dir/EXPECTED.TXT" "$dir/OUT.TXT"; then
        dos_fail "$machine: HWPROBE.COM ? printed another report than the one its codes give" \
            "(S from the host's DOS_HOST_MEMORY_KB: $kb KB); the first byte that differs, and" \
            "the lines (CR shown as ^M), expected then got:"
        cmp "$dir/EXPECTED.TXT" "$dir/OUT.TXT" >&2 || true
        diff <(cat -v "$dir/EXPECTED.TXT") <(cat -v "$dir/OUT.TXT") >&2 || true
    fi
done

if [[ ${#ran[@]} -eq 0 && $dos_failures -eq 0 ]]; then
    echo "$DOS_ENGINE_NAME has none of the machines ${wanted[*]}"
    exit 77
fi
[[ $dos_failures -eq 0 || -z ${2:-} ]] || echo "the DOS folders are kept in $work" >&2
dos_finish "HWPROBE.COM gave the expected statuses and reports on $DOS_ENGINE_NAME's ${ran[*]}"
