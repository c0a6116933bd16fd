#!/usr/bin/env bash
# The negative controls of the DOS scenarios and of the checkers they share: each case gives one
# scenario script (or checker) a program or file with one fault in place of the right one, and
# passes only when the scenario fails with the message that names that fault. A scenario whose
# check stopped checking then fails its control, and with it the suite.
#
#   control_test.sh CASE PROGRAM_DIR PACKAGE_DIR VERSION WORK_DIR TOOL...
#
# PROGRAM_DIR is build/dos, PACKAGE_DIR build/dist, VERSION the release's, TOOL... the tools'
# files in the package's order (HWPROBE.COM ...); an empty WORK_DIR uses a temporary folder.
# Exit status 0 when the scenario failed as it must, 1 when it passed or failed otherwise, 77
# when the engine cannot show the fault (the case says why).
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

usage="usage: control_test.sh CASE PROGRAM_DIR PACKAGE_DIR VERSION WORK_DIR TOOL..."
case_name=${1:?$usage}
program_dir=${2:?$usage}
package=${3:?$usage}
version=${4:?$usage}
keep=${5?$usage}
shift 5
tools=("$@")
work=$(dos_work_dir "$keep" "control_$case_name")
faults=$work/faults
mkdir -p "$faults"
repo=$(cd "$DOS_SCRIPTS_DIR/../.." && pwd)

# The fault programs too small to build: .COM files of a few instructions.
# mov ax,4C07h / int 21h: ends with 7, whatever it was asked.
exit_with_7() { printf '\xB8\x07\x4C\xCD\x21'; }
# mov ax,[0002h] / inc ax / mov es,ax / mov byte [es:0],0 / mov ax,4C00h / int 21h: writes the
# first byte of the paragraph after the arena header that follows its block (PSP:0002h names
# that header), then ends with 0.
write_above_block() { printf '\xA1\x02\x00\x40\x8E\xC0\x26\xC6\x06\x00\x00\x00\xB8\x00\x4C\xCD\x21'; }
# mov dx,010Ch / mov ah,09h / int 21h / mov ax,4C00h / int 21h, then the banner at 010Ch: prints
# TOPDISK's banner and selects no drive; with an argument "crlf", the banner's lines end with
# CR LF instead of its LF CR.
banner_only() {
    local banner
    banner=$(dos_source_text topdisk/topdisk.cpp kBannerPieces; printf x)
    banner=${banner%x}
    [[ ${1:-} == crlf ]] && banner=${banner//$'\n\r'/$'\r\n'}
    printf '\xBA\x0C\x01\xB4\x09\xCD\x21\xB8\x00\x4C\xCD\x21'
    printf '%s' "$banner"
}
# mov ah,3Ch / xor cx,cx / mov dx,0116h / int 21h / jc +6 / mov bx,ax / mov ah,3Eh / int 21h /
# mov ax,4C00h / int 21h, then NAME and a NUL at 0116h: creates the file NAME anew, empty (where
# NAME is the batch file that runs it, that batch file ends there), and ends with 0.
create_empty() {
    printf '\xB4\x3C\x31\xC9\xBA\x16\x01\xCD\x21\x72\x06\x89\xC3\xB4\x3E\xCD\x21'
    printf '\xB8\x00\x4C\xCD\x21%s\0' "$1"
}
# mov ah,40h / mov bx,1 / mov cx,1 / mov dx,0112h / int 21h / mov ax,4C00h / int 21h, then "X" at
# 0112h: writes one byte to standard output and ends with 0.
write_to_output() { printf '\xB4\x40\xBB\x01\x00\xB9\x01\x00\xBA\x12\x01\xCD\x21\xB8\x00\x4C\xCD\x21X'; }

# mov ax,4C00h / int 21h: ends with 0 and does nothing.
exit_with_0() { printf '\xB8\x00\x4C\xCD\x21'; }
# mov dl,0 / mov ah,0Eh / int 21h / mov ax,4C00h / int 21h: makes A: current (where DOS has an
# A:), prints nothing and ends with 0.
select_a() { printf '\xB2\x00\xB4\x0E\xCD\x21\xB8\x00\x4C\xCD\x21'; }
# mov ah,40h / mov bx,1 / mov cl,[0080h] / xor ch,ch / mov dx,0081h / int 21h / mov al,[0080h] /
# mov ah,4Ch / int 21h: prints its command tail and ends with the tail's length.
echo_tail() {
    printf '\xB4\x40\xBB\x01\x00\x8A\x0E\x80\x00\x30\xED\xBA\x81\x00\xCD\x21'
    printf '\xA0\x80\x00\xB4\x4C\xCD\x21'
}
# mov ah,41h / mov dx,0113h / int 21h / mov ah,41h / mov dx,0122h / int 21h / mov ax,4C00h /
# int 21h, then C:\BANNER1.TXT and C:\BANNER2.TXT, each with a NUL, at 0113h and 0122h: deletes
# both files (its own standard output among them, which the shell created) and ends with 0.
delete_banners() {
    printf '\xB4\x41\xBA\x13\x01\xCD\x21\xB4\x41\xBA\x22\x01\xCD\x21\xB8\x00\x4C\xCD\x21'
    printf 'C:\\BANNER%d.TXT\0' 1 2
}
# A .COM of 60 KB that ends with 0: too big for any small hole.
big_com() { exit_with_0; head -c $((60 * 1024)) /dev/zero; }
# BATRUN's usage text on standard output (mov ah,40h / mov bx,1 / mov cx,LENGTH / mov dx,0112h /
# int 21h / mov ax,4C00h / int 21h, the text at 0112h), then 0: batrun as it was before its usage
# had a status of its own. A file without the MZ signature loads as a .COM whatever its name.
usage_then_0() {
    local text
    text=$(dos_source_text batrun/batrun.h kUsage; printf x)
    text=${text%x}
    printf '\xB4\x40\xBB\x01\x00\xB9%b\x00\xBA\x12\x01\xCD\x21\xB8\x00\x4C\xCD\x21' \
        "\\x$(printf %02X ${#text})"
    printf '%s' "$text"
}
# The .COM tool SOURCE as DESTINATION, which clears its command tail before it starts: the tool
# as it was before it read its arguments. Its first instruction (3 bytes) becomes a jump to code
# appended to it, which empties the tail, puts those bytes back and jumps to them.
ignores_arguments() {
    python3 - "$1" "$2" <<'PY'
import struct, sys
image = bytearray(open(sys.argv[1], "rb").read())
start = 0x100 + len(image)
stub = bytes.fromhex("C6068000 00 C6068100 0D".replace(" ", ""))
for offset in range(3):
    stub += bytes([0xC6, 0x06]) + struct.pack("<H", 0x100 + offset) + bytes([image[offset]])
stub += bytes.fromhex("680001C3")  # push 0100h / ret
image[0:3] = bytes([0xE9]) + struct.pack("<H", start - 0x103)
open(sys.argv[2], "wb").write(image + stub)
PY
}

# Runs COMMAND... and passes when it ends with 1 and its output has a line that matches the
# extended regular expression PATTERN: the message that names the fault. PATTERN may be several
# lines, each a pattern that some line must match.
#   expect_failure WHAT PATTERN COMMAND...
expect_failure() {
    local what=$1 patterns=$2 status=0 log=$work/output.txt who word pattern=
    shift 2
    # The scenario or checker by its file's name.
    for word in "$@"; do
        [[ $word == *.sh || $word == *.py ]] && { who=${word##*/}; break; }
    done
    "$@" >"$log" 2>&1 || status=$?
    if [[ $status -eq 0 ]]; then
        echo "FAIL [$DOS_ENGINE_NAME] control $case_name: $who passed $what" >&2
        cat "$log" >&2
        exit 1
    fi
    while IFS= read -r word; do
        grep -qE -- "$word" "$log" || pattern=$word
    done <<<"$patterns"
    if [[ $status -ne 1 || -n $pattern ]]; then
        echo "FAIL [$DOS_ENGINE_NAME] control $case_name: $who given $what ended with" \
            "status $status, not 1 with a line /$pattern/; it said:" >&2
        cat "$log" >&2
        exit 1
    fi
    echo "$who failed on $what, as it must:"
    while IFS= read -r word; do
        grep -m 1 -E -- "$word" "$log"
    done <<<"$patterns"
}

# Runs the scenario script SCRIPT of this folder with ARGUMENTS, on the same engine.
scenario() {
    local script=$1
    shift
    bash "$DOS_SCRIPTS_DIR/$script" "$@"
}

# The given program file with one byte changed: the last one, XOR 01h; or every byte, XOR FFh.
flip_last_byte() {
    local size
    size=$(stat -c %s "$1")
    cp "$1" "$2"
    printf '%b' "\\x$(printf %02X $(($(od -An -tu1 -j $((size - 1)) "$1") ^ 1)))" |
        dd of="$2" bs=1 seek=$((size - 1)) conv=notrunc status=none
}
flip_every_byte() {
    perl -0777 -pe '$_ ^= "\xFF" x length' "$1" >"$2"
}

# A copy of ERRLVL.BAT with the sed edit EDIT, for DOS_STATUS_READER.
faulty_reader() {
    sed "$1" "$DOS_SCRIPTS_DIR/ERRLVL.BAT" >"$faults/ERRLVL.BAT"
    cmp -s "$faults/ERRLVL.BAT" "$DOS_SCRIPTS_DIR/ERRLVL.BAT" &&
        { echo "control $case_name: the edit '$1' left ERRLVL.BAT as it was" >&2; exit 1; }
    export DOS_STATUS_READER=$faults/ERRLVL.BAT
}

# The programs of PROGRAM_DIR that the package holds, in faults/dos, the first replaced by FAULTY.
programs_with() {
    local tool
    mkdir -p "$faults/dos"
    for tool in "${tools[@]}"; do
        cp "$program_dir/$tool" "$faults/dos/$tool"
    done
    cp "$1" "$faults/dos/${tools[0]}"
}

# The checker's sample of a good run, which must pass it before one line of it is spoilt: else
# the control would fail for another reason than its fault.
expect_sample_passes() {
    if ! "$@" >"$work/sample.txt" 2>&1; then
        echo "FAIL [$DOS_ENGINE_NAME] control $case_name: the checker refuses its own sample of a" \
            "good run:" >&2
        cat "$work/sample.txt" >&2
        exit 1
    fi
}

# Swaps lines A and B (from 1) of the DOS text FILE, or with B "-" deletes line A.
edit_lines() {
    local file=$1 a=$2 b=$3
    if [[ $b == - ]]; then
        sed -i "${a}d" "$file"
    else
        awk -v a="$a" -v b="$b" '{ line[NR] = $0 } END { t = line[a]; line[a] = line[b]; line[b] = t
            for (i = 1; i <= NR; ++i) print line[i] }' "$file" >"$file.new"
        mv "$file.new" "$file"
    fi
}

case $case_name in
    # hwprobe, on the engine's VGA: a program that ends with another status than each selector's
    # code; one whose report ends its lines with LF CR (the same text without its CRs).
    hwprobe_status)
        exit_with_7 >"$faults/HWPROBE.COM"
        expect_failure "a HWPROBE.COM that ends with 7" \
            'HWPROBE\.COM A: expected status [0-9]+ \(.*\), got 7$' \
            scenario hwprobe_test.sh "$faults/HWPROBE.COM" "$work/scenario" "$DOS_MACHINE"
        ;;
    hwprobe_report_lf_cr)
        # The text stream's one "\r\n" (ended by its NUL), which every line end writes.
        perl -0777 -pe '$n = s/\r\n\0/\n\r\0/g; END { exit($n == 1 ? 0 : 1) }' \
            "$program_dir/HWPROBE.COM" >"$faults/HWPROBE.COM" ||
            { echo "control $case_name: HWPROBE.COM has not one CR LF NUL" >&2; exit 1; }
        expect_failure "a HWPROBE.COM that ends its lines with LF CR" \
            "^FAIL .* $DOS_MACHINE: HWPROBE\\.COM \\? printed another report than the one its codes give" \
            scenario hwprobe_test.sh "$faults/HWPROBE.COM" "$work/scenario" "$DOS_MACHINE"
        ;;
    # hwprobe against a host whose fact was changed by hand (a copy of its file with one row
    # more): the conventional memory of the engine's VGA one KB more, which changes its S code;
    # that of the first machine where S is 99 one KB less, which changes only the figure the
    # report shows beside S.
    hwprobe_host_memory | hwprobe_report_99)
        machine=$DOS_MACHINE change=1
        if [[ $case_name == hwprobe_report_99 ]]; then
            machine="" change=-1
            for name in "${DOS_MACHINES[@]}"; do
                kb=$(dos_memory_kb "$name")
                [[ $kb != 256 && $kb != 512 && $kb -lt 640 ]] && { machine=$name; break; }
            done
            if [[ -z $machine ]]; then
                echo "not here: no machine of $DOS_ENGINE_NAME has a memory size without a code"
                exit 77
            fi
        fi
        kb=$(($(dos_memory_kb "$machine") + change))
        cp "${DOS_HOST_FILE:-$DOS_SCRIPTS_DIR/hosts/$dos_host.sh}" "$faults/host.sh"
        echo "DOS_HOST_MEMORY_KB+=(\"$machine $kb\")" >>"$faults/host.sh"
        if [[ $case_name == hwprobe_host_memory ]]; then
            pattern="^FAIL .* $machine: HWPROBE\\.COM S: expected status [0-9]+ \\(the host's DOS_HOST_MEMORY_KB: $kb KB\\), got [0-9]+$"
        else
            pattern="^FAIL .* $machine: HWPROBE\\.COM \\? printed another report than the one its codes give \\(S from the host's DOS_HOST_MEMORY_KB: $kb KB\\)"
        fi
        DOS_HOST_FILE=$faults/host.sh expect_failure "a host whose $machine has $kb KB" "$pattern" \
            scenario hwprobe_test.sh "$program_dir/HWPROBE.COM" "$work/scenario" "$machine"
        ;;
    # topdisk: a program that prints the banner exactly and leaves the drive as it was: where the
    # scenario starts on another drive than the last, or from B: with one floppy and no hard disk.
    topdisk_selects_nothing)
        patterns=()
        [[ $DOS_LAST_DRIVE != C ]] && patterns+=('^FAIL .* plain: current drive afterwards: C:')
        [[ $DOS_NO_HARD_DISK_BOOT -eq 1 ]] &&
            patterns+=("^FAIL .* one floppy, no hard disk, from B:, A:'s phantom: current drive afterwards: B:, not A:$")
        if [[ ${#patterns[@]} -eq 0 ]]; then
            echo "not here: the scenario starts on C:, $DOS_ENGINE_NAME's last drive, so a TOPDISK" \
                "that selects nothing leaves the drive TOPDISK would"
            exit 77
        fi
        banner_only >"$faults/TOPDISK.COM"
        expect_failure "a TOPDISK.COM that prints its banner and selects nothing" \
            "$(printf '%s\n' "${patterns[@]}")" \
            scenario topdisk_test.sh "$faults/TOPDISK.COM" "$program_dir/DRVMAP.COM" "$work/scenario"
        ;;
    # topdisk: a program after which the batch file that ran it stops, for it empties that file
    # (where the runner itself notices a batch that did not reach its end, the scenario says so
    # through it); and one whose banner's lines end with CR LF, not LF CR.
    topdisk_stops_batch)
        create_empty 'C:\TEST.BAT' >"$faults/TOPDISK.COM"
        stopped='TEST\.BAT did not run to its end'
        patterns=("(\] the batch file did not go on after TOPDISK|$stopped)\$"
            "(\] floppy on A:: the batch file did not go on after TOPDISK|$stopped)\$")
        expect_failure "a TOPDISK.COM that stops the batch file after it" \
            "$(printf '%s\n' "${patterns[@]}")" \
            scenario topdisk_test.sh "$faults/TOPDISK.COM" "$program_dir/DRVMAP.COM" "$work/scenario"
        ;;
    topdisk_banner_crlf)
        banner_only crlf >"$faults/TOPDISK.COM"
        expect_failure "a TOPDISK.COM whose banner ends its lines with CR LF" \
            '^FAIL .* plain: banner bytes' \
            scenario topdisk_test.sh "$faults/TOPDISK.COM" "$program_dir/DRVMAP.COM" "$work/scenario"
        ;;
    # topdisk and its arguments: the tool that does not read them (its banner with /Q, the last
    # drive with /H), one that ends with 7, one that does nothing with /Q either.
    topdisk_ignores_arguments)
        ignores_arguments "$program_dir/TOPDISK.COM" "$faults/TOPDISK.COM"
        expect_failure "a TOPDISK.COM that does not read its arguments" \
            $'^FAIL .* quiet: standard output holds\n^FAIL .* unknown: standard output holds\n^FAIL .* unknown: current drive afterwards: [A-Z]:\\\\, not A:$\n^FAIL .* quiet_more: banner bytes' \
            scenario topdisk_test.sh "$faults/TOPDISK.COM" "$program_dir/DRVMAP.COM" "$work/scenario"
        ;;
    topdisk_status_7)
        exit_with_7 >"$faults/TOPDISK.COM"
        expect_failure "a TOPDISK.COM that ends with 7" \
            $'quiet: expected status 0, got 7$\nunknown: expected status 99, got 7$\nplain: expected status 0, got 7$\nquiet_more: expected status 0, got 7$' \
            scenario topdisk_test.sh "$faults/TOPDISK.COM" "$program_dir/DRVMAP.COM" "$work/scenario"
        ;;
    # topdisk: a program that makes A: current instead of the last drive, where DOS has an A:;
    # and the drive map's lister that writes nothing.
    topdisk_selects_a)
        select_a >"$faults/TOPDISK.COM"
        patterns=('^FAIL .* plain: current drive afterwards: [A-Z]:' '^FAIL .* quiet_more: current drive afterwards: [A-Z]:'
            '^FAIL .* floppy on A:: current drive afterwards: A:' '^FAIL .* quiet: current drive afterwards: A:')
        expect_failure "a TOPDISK.COM that makes A: current" "$(printf '%s\n' "${patterns[@]}")" \
            scenario topdisk_test.sh "$faults/TOPDISK.COM" "$program_dir/DRVMAP.COM" "$work/scenario"
        ;;
    topdisk_drvmap_silent)
        exit_with_0 >"$faults/DRVMAP.COM"
        patterns=('\] MAP\.TXT differs')
        [[ $DOS_NO_HARD_DISK_BOOT -eq 1 ]] &&
            patterns+=('\] ALONEMAP\.TXT differs' '^FAIL .* one floppy, no hard disk, from A:: current drive afterwards: -:, not A:$')
        expect_failure "a DRVMAP.COM that writes nothing" "$(printf '%s\n' "${patterns[@]}")" \
            scenario topdisk_test.sh "$program_dir/TOPDISK.COM" "$faults/DRVMAP.COM" "$work/scenario"
        ;;
    # topdisk: a program that deletes the files its banners went to; and a system whose facts
    # give neither a floppy image nor a boot floppy for A:.
    topdisk_no_banner_file)
        delete_banners >"$faults/TOPDISK.COM"
        expect_failure "a TOPDISK.COM that deletes its banner's file" \
            $'^FAIL .* plain: no banner file$\n^FAIL .* quiet_more: no banner file$' \
            scenario topdisk_test.sh "$faults/TOPDISK.COM" "$program_dir/DRVMAP.COM" "$work/scenario"
        ;;
    topdisk_no_floppy)
        cp "$DOS_SCRIPTS_DIR/systems/$dos_system.sh" "$faults/system.sh"
        printf '%s\n' DOS_MOUNTS=0 DOS_BOOT_FLOPPY=0 >>"$faults/system.sh"
        DOS_SYSTEM_FILE=$faults/system.sh expect_failure "a system with no floppy for A:" \
            'the engine neither mounts a floppy image nor boots from a floppy$' \
            scenario topdisk_test.sh "$program_dir/TOPDISK.COM" "$program_dir/DRVMAP.COM" "$work/scenario"
        ;;
    topdisk_quiet_selects_nothing)
        exit_with_0 >"$faults/TOPDISK.COM"
        expect_failure "a TOPDISK.COM that does nothing" \
            '^FAIL .* quiet: current drive afterwards: A:\\, not [A-Z]:$' \
            scenario topdisk_test.sh "$faults/TOPDISK.COM" "$program_dir/DRVMAP.COM" "$work/scenario"
        ;;
    # batrun: one that ends with 7 and runs nothing (every status, the child's file, the usage's
    # bytes, the arena); one that empties the batch file that runs it (where the runner itself
    # notices a batch that did not reach its end, the scenario says so through it); batrun
    # itself with a map that has no held_end.
    batrun_status_7)
        exit_with_7 >"$faults/BATRUN.EXE"
        cp "$program_dir/BATRUN.map" "$faults/"
        patterns=('child: expected status 0, got 7$' '^FAIL .* the child batch file wrote: $'
            '0 words: the usage file holds 0 other bytes$' "no block of batrun's in the arena listing")
        for run in missing:2 batch_upper:11 batch_lower:11 lister:0; do
            patterns+=("${run%:*}: expected status ${run#*:}, got 7\$")
        done
        expect_failure "a batrun that ends with 7" "$(printf '%s\n' "${patterns[@]}")" \
            scenario batrun_test.sh "$faults/BATRUN.EXE" "$program_dir/ARENALST.COM" "$work/scenario"
        ;;
    batrun_stops_batch)
        create_empty 'C:\TEST.BAT' >"$faults/BATRUN.EXE"
        cp "$program_dir/BATRUN.map" "$faults/"
        expect_failure "a batrun that stops the batch file after it" \
            '(\] the calling batch file did not go on after BATRUN|TEST\.BAT did not run to its end)$' \
            scenario batrun_test.sh "$faults/BATRUN.EXE" "$program_dir/ARENALST.COM" "$work/scenario"
        ;;
    batrun_no_held_end)
        cp "$program_dir/BATRUN.EXE" "$faults/"
        awk '$2 != "held_end"' "$program_dir/BATRUN.map" >"$faults/BATRUN.map"
        expect_failure "a map without held_end" 'no held_end in the map of' \
            scenario batrun_test.sh "$faults/BATRUN.EXE" "$program_dir/ARENALST.COM" "$work/scenario"
        ;;
    # batrun: one that ends with 0 after its usage.
    batrun_usage_then_0)
        usage_then_0 >"$faults/BATRUN.EXE"
        cp "$program_dir/BATRUN.map" "$faults/"
        expect_failure "a batrun that ends with 0 after its usage" \
            $'usage0: expected status 99, got 0$\nusage3: expected status 99, got 0$' \
            scenario batrun_test.sh "$faults/BATRUN.EXE" "$program_dir/ARENALST.COM" "$work/scenario"
        ;;
    # batrun: a batrun that does not shrink before EXEC (BATKEEP.EXE), with its header as linked
    # and one that asks for FFFFh paragraphs; and batrun itself against a link that keeps one
    # paragraph more than it holds.
    batrun_holds_more)
        cp "$program_dir/BATKEEP.EXE" "$program_dir/BATKEEP.map" "$faults/"
        expect_failure "a batrun that keeps its start-only part" \
            'batrun holds [0-9]+ paragraphs, its link keeps [0-9]+$' \
            scenario batrun_test.sh "$faults/BATKEEP.EXE" "$program_dir/ARENALST.COM" "$work/scenario"
        ;;
    batrun_holds_all)
        cp "$program_dir/BATKEEP.EXE" "$program_dir/BATKEEP.map" "$faults/"
        # The header's maximum allocation, at offset 0Ch.
        printf '\xFF\xFF' | dd of="$faults/BATKEEP.EXE" bs=1 seek=12 conv=notrunc status=none
        expect_failure "a batrun whose header asks for FFFFh paragraphs" \
            '(batrun holds [0-9]+ paragraphs, its link keeps|no block of batrun.s in the arena)' \
            scenario batrun_test.sh "$faults/BATKEEP.EXE" "$program_dir/ARENALST.COM" "$work/scenario"
        ;;
    batrun_holds_less)
        cp "$program_dir/BATRUN.EXE" "$faults/"
        held=$(awk '$2 == "held_end" { print $1; exit }' "$program_dir/BATRUN.map")
        sed "s/ $held\( *held_end \)/ $(printf '0x%08x' $((held + 16)))\1/" \
            "$program_dir/BATRUN.map" >"$faults/BATRUN.map"
        expect_failure "a link that keeps a paragraph more than batrun holds" \
            'batrun holds [0-9]+ paragraphs, its link keeps [0-9]+$' \
            scenario batrun_test.sh "$faults/BATRUN.EXE" "$program_dir/ARENALST.COM" "$work/scenario"
        ;;
    # The small hole: a .COM that writes above its block.
    small_hole_above)
        write_above_block >"$faults/ABOVE.COM"
        expect_failure "a .COM that writes above its block" \
            'ABOVE\.COM in a [0-9]+ KB hole: bytes above the hole changed' \
            scenario small_hole_test.sh "$program_dir/HOLERUN.EXE" "$work/scenario" "$faults/ABOVE.COM"
        ;;
    # The small hole: a HOLERUN.EXE that writes no report; one that leaves the first hole's
    # report empty (and writes no other); a .COM too big for any hole, which DOS does not run.
    small_hole_no_report | small_hole_empty_report)
        if [[ $case_name == small_hole_no_report ]]; then
            exit_with_7 >"$faults/HOLERUN.EXE"
            pattern='^FAIL .* X\.COM in a [0-9]+ KB hole: no H[0-9]+X\.TXT$'
        else
            create_empty "C:\\H${DOS_SMALL_HOLES_KB[0]}X.TXT" >"$faults/HOLERUN.EXE"
            pattern="^FAIL .* X\\.COM in a ${DOS_SMALL_HOLES_KB[0]} KB hole: HOLERUN\\.EXE reported nothing"
        fi
        exit_with_0 >"$faults/X.COM"
        expect_failure "a HOLERUN.EXE that writes no report" "$pattern" \
            scenario small_hole_test.sh "$faults/HOLERUN.EXE" "$work/scenario" "$faults/X.COM"
        ;;
    small_hole_too_big)
        big_com >"$faults/BIG.COM"
        expect_failure "a .COM of 60 KB" '^FAIL .* BIG\.COM in a [0-9]+ KB hole: not run: HOLE exec [1-9]' \
            scenario small_hole_test.sh "$program_dir/HOLERUN.EXE" "$work/scenario" "$faults/BIG.COM"
        ;;
    # The small hole: a HOLERUN.EXE that never writes its closing line, as one that stopped
    # before its check would (the line's format begins with a NUL).
    small_hole_unfinished)
        perl -0777 -pe 's/HOLE changes %d/\0OLE changes %d/' "$program_dir/HOLERUN.EXE" \
            >"$faults/HOLERUN.EXE"
        cmp -s "$faults/HOLERUN.EXE" "$program_dir/HOLERUN.EXE" &&
            { echo "control $case_name: HOLERUN.EXE has no closing line to spoil" >&2; exit 1; }
        expect_failure "a HOLERUN.EXE that stops before its check" \
            'in a [0-9]+ KB hole: HOLERUN\.EXE did not finish its check$' \
            scenario small_hole_test.sh "$faults/HOLERUN.EXE" "$work/scenario" "$program_dir/TOPDISK.COM"
        ;;
    # dirmark: a program that writes a byte to standard output.
    dirmark_stdout)
        write_to_output >"$faults/DIRMARK.COM"
        expect_failure "a DIRMARK.COM that writes to standard output" \
            'DIRMARK wrote to standard output$' \
            scenario dirmark_test.sh "$faults/DIRMARK.COM" "$program_dir/STANDIN.EXE" \
            "$program_dir/SCREENTX.COM" "$work/scenario"
        ;;
    # dirmark: a program that ends with 7 and does nothing else: each run's status, the shell's
    # variables and what reads them, the second shell's, the banner's screen and each of the
    # stand-in's cases. And one that empties the second shell's batch file, which then writes
    # nothing.
    dirmark_second_status)
        exit_with_7 >"$faults/DIRMARK.COM"
        patterns=('second: expected status [0-9]+, got 7$' 'shell1: expected status [0-9]+, got 7$'
            'shell2: expected status [0-9]+, got 7$' "the second shell's SET shows '', not 'DRV=C: CWD=.'$")
        for file in SET1 READ1 SET2 READ2 SCREEN1 NOBLOCK NEITHER BOTH NOCWD; do
            patterns+=("^FAIL .* $file\\.TXT differs")
        done
        expect_failure "a DIRMARK.COM that ends with 7" "$(printf '%s\n' "${patterns[@]}")" \
            scenario dirmark_test.sh "$faults/DIRMARK.COM" "$program_dir/STANDIN.EXE" \
            "$program_dir/SCREENTX.COM" "$work/scenario"
        ;;
    # dirmark against a system whose fact says DIRMARK finds no shell's environment there, where
    # it does: each check of that kind of system sees variables it must not.
    dirmark_shell_not_found)
        cp "$DOS_SCRIPTS_DIR/systems/$dos_system.sh" "$faults/system.sh"
        echo 'DOS_SHELL_ENV_FOUND=0' >>"$faults/system.sh"
        patterns=('shell1: expected status 2, got 0$' 'shell2: expected status 2, got 0$')
        for file in SET1 READ1 SET2 READ2 SETQ; do
            patterns+=("^FAIL .* $file\\.TXT differs")
        done
        DOS_SYSTEM_FILE=$faults/system.sh expect_failure "a system where DIRMARK finds no shell" \
            "$(printf '%s\n' "${patterns[@]}")" \
            scenario dirmark_test.sh "$program_dir/DIRMARK.COM" "$program_dir/STANDIN.EXE" \
            "$program_dir/SCREENTX.COM" "$work/scenario"
        ;;
    dirmark_second_stops)
        create_empty 'C:\SECOND.BAT' >"$faults/DIRMARK.COM"
        expect_failure "a DIRMARK.COM that empties the second shell's batch file" \
            'the second shell wrote no SETSEC\.TXT$' \
            scenario dirmark_test.sh "$faults/DIRMARK.COM" "$program_dir/STANDIN.EXE" \
            "$program_dir/SCREENTX.COM" "$work/scenario"
        ;;
    # dirmark and its arguments: the tool that does not read them (it writes with /H, and its
    # banner with /Q), one that ends with 7, one that does nothing with /Q either.
    dirmark_ignores_arguments)
        ignores_arguments "$program_dir/DIRMARK.COM" "$faults/DIRMARK.COM"
        expect_failure "a DIRMARK.COM that does not read its arguments" \
            $'^FAIL .* SETU\\.TXT differs\n^FAIL .* SCREENQ\\.TXT differs' \
            scenario dirmark_test.sh "$faults/DIRMARK.COM" "$program_dir/STANDIN.EXE" \
            "$program_dir/SCREENTX.COM" "$work/scenario"
        ;;
    dirmark_status_7)
        exit_with_7 >"$faults/DIRMARK.COM"
        expect_failure "a DIRMARK.COM that ends with 7" \
            $'unknown: expected status 99, got 7$\nquiet: expected status [0-9]+, got 7$' \
            scenario dirmark_test.sh "$faults/DIRMARK.COM" "$program_dir/STANDIN.EXE" \
            "$program_dir/SCREENTX.COM" "$work/scenario"
        ;;
    dirmark_quiet_stores_nothing)
        exit_with_0 >"$faults/DIRMARK.COM"
        expect_failure "a DIRMARK.COM that does nothing" '^FAIL .* SETQ\.TXT differs' \
            scenario dirmark_test.sh "$faults/DIRMARK.COM" "$program_dir/STANDIN.EXE" \
            "$program_dir/SCREENTX.COM" "$work/scenario"
        ;;
    # help: a DIRMARK /? and a HWPROBE that end with 7 and print nothing; a HWPROBE that prints
    # its command tail and ends with its length; DIRMARK and TOPDISK that do not read their
    # arguments (they store, and change the drive).
    help_status)
        exit_with_7 >"$faults/DIRMARK.COM"
        exit_with_7 >"$faults/HWPROBE.COM"
        expect_failure "a DIRMARK.COM and a HWPROBE.COM that end with 7" \
            $'dirmark: expected status 0, got 7$\n^FAIL .* DIRMARK\\.TXT differs\n^FAIL .* HWPROBE /\\? showed nothing$' \
            scenario help_test.sh "$faults/HWPROBE.COM" "$faults/DIRMARK.COM" \
            "$program_dir/TOPDISK.COM" "$program_dir/BATRUN.EXE" "$work/scenario"
        ;;
    help_hwprobe_tail)
        echo_tail >"$faults/HWPROBE.COM"
        expect_failure "a HWPROBE.COM that prints its command tail" \
            $'^FAIL .* HWPROBE /\\? showed other than HWPROBE \\?$\n^FAIL .* HWPROBE /\\? ended with [0-9]+, \\? with [0-9]+$' \
            scenario help_test.sh "$faults/HWPROBE.COM" "$program_dir/DIRMARK.COM" \
            "$program_dir/TOPDISK.COM" "$program_dir/BATRUN.EXE" "$work/scenario"
        ;;
    help_ignores_arguments)
        ignores_arguments "$program_dir/DIRMARK.COM" "$faults/DIRMARK.COM"
        # Where C: is the last drive, a TOPDISK that changes the drive makes A: current.
        if [[ $DOS_LAST_DRIVE == C ]]; then
            select_a >"$faults/TOPDISK.COM"
        else
            ignores_arguments "$program_dir/TOPDISK.COM" "$faults/TOPDISK.COM"
        fi
        expect_failure "a DIRMARK.COM and a TOPDISK.COM that do not read their arguments" \
            $'^FAIL .* DIRMARK /\\? set variables\n^FAIL .* TOPDISK /\\? changed the drive\n^FAIL .* TOPDISK\\.TXT differs' \
            scenario help_test.sh "$program_dir/HWPROBE.COM" "$faults/DIRMARK.COM" \
            "$faults/TOPDISK.COM" "$program_dir/BATRUN.EXE" "$work/scenario"
        ;;
    # help: a BATRUN /? X.BAT that does what X.BAT does, writing C:\CHILD.TXT (DOS runs a
    # file without an .EXE header as a .COM, whatever its name).
    help_batrun_child)
        create_empty 'C:\CHILD.TXT' >"$faults/BATRUN.EXE"
        expect_failure "a BATRUN.EXE that runs the child" \
            $'BATRUN /\\? X\\.BAT ran the child$\n^FAIL .* BATRUN\\.TXT differs' \
            scenario help_test.sh "$program_dir/HWPROBE.COM" "$program_dir/DIRMARK.COM" \
            "$program_dir/TOPDISK.COM" "$faults/BATRUN.EXE" "$work/scenario"
        ;;
    # past_ffff: a program that writes none of the lines.
    past_ffff_lines)
        exit_with_7 >"$faults/PASTFFFF.COM"
        expect_failure "a PASTFFFF.COM that writes nothing" 'OUT\.TXT differs' \
            scenario past_ffff_test.sh "$faults/PASTFFFF.COM" "$work/scenario"
        ;;
    # The status reader, cut at the edges of its digits: 200 read as 199, 255 as 254, 0 as 1, 1 as 0.
    reader_no_200s)
        faulty_reader '/^if errorlevel 200 set H=2/d'
        expect_failure "a reader without the hundreds digit 2" 's200: expected status 200, got 199$' \
            scenario status_reader_test.sh "$work/scenario"
        ;;
    reader_cut_255)
        faulty_reader '/^if errorlevel %H%%T%5 set U=5/d'
        expect_failure "a reader without the units digit 5" 's255: expected status 255, got 254$' \
            scenario status_reader_test.sh "$work/scenario"
        ;;
    reader_cut_0)
        faulty_reader 's/^set U=0/set U=1/'
        expect_failure "a reader whose units start at 1" 's0: expected status 0, got 1$' \
            scenario status_reader_test.sh "$work/scenario"
        ;;
    reader_cut_1)
        faulty_reader '/^if errorlevel %H%%T%1 set U=1/d'
        expect_failure "a reader without the units digit 1" 's1: expected status 1, got 0$' \
            scenario status_reader_test.sh "$work/scenario"
        ;;
    # ERRORLVL.BAT as the package ships it, with one line edited: a 9 in the units read as 8,
    # no usage's last line, a variable left behind, its caller overwritten without a command
    # (where the runner itself notices a batch that did not reach its end, the scenario says so
    # through it).
    errorlvl_units | errorlvl_usage | errorlvl_leaves_variable | errorlvl_stops_caller)
        declare -A errorlvl_edits=([errorlvl_units]='/^IF ERRORLEVEL %ELH%%ELT%9 SET ELU=9/d'
            [errorlvl_usage]='/^ECHO   ERRORLVL CALL /d' [errorlvl_leaves_variable]='/^SET ELN=\r*$/d'
            [errorlvl_stops_caller]='s/^IF "%1"=="" GOTO USAGE\r$/IF "%1"=="" ECHO.>C:\\TEST.BAT\r\n&/')
        declare -A errorlvl_patterns=([errorlvl_units]='^S9\.COM ended with exit status 8$'
            [errorlvl_usage]='OTHERS\.TXT: the screen shows'
            [errorlvl_leaves_variable]='ERRORLVL\.BAT left ELN=[0-9]+ in the environment$'
            [errorlvl_stops_caller]='(\] ENV\.TXT was not written|TEST\.BAT did not run to its end)$')
        sed "${errorlvl_edits[$case_name]}" "$package/BATTOOLS/ERRORLVL.BAT" >"$faults/ERRORLVL.BAT"
        cmp -s "$faults/ERRORLVL.BAT" "$package/BATTOOLS/ERRORLVL.BAT" &&
            { echo "control $case_name: the edit left ERRORLVL.BAT as it was" >&2; exit 1; }
        expect_failure "an ERRORLVL.BAT edited by ${errorlvl_edits[$case_name]}" \
            "${errorlvl_patterns[$case_name]}" scenario errorlvl_test.sh "$faults/ERRORLVL.BAT" \
            "$program_dir/SCREENTX.COM" "$work/scenario"
        ;;
    # The demo's checker: its own sample of a good run, a line of a log dropped, or its last
    # lines (what a demo that stopped early leaves); two lines of the screen's last part swapped;
    # a value left empty; in the own shell's log, a demo that came back to where DIRMARK noted
    # only once, or once there and once elsewhere.
    demo_line_missing | demo_log_ends_early | demo_lines_swapped | demo_empty_value | \
        demo_back_once | demo_back_elsewhere | demo_no_log | demo_no_mark | demo_topdisk_elsewhere | \
        demo_prompt_nopause | demo_pause_missing | demo_last_pauses)
        transcript=$repo/tests/golden/demo_log.txt
        logs=("$work/SECOND.TXT=second" "$work/SCREEN.TXT=screen" "$work/OWN.TXT=own"
            "$work/PAUSED.TXT=paused")
        checker=(python3 "$DOS_SCRIPTS_DIR/demo_transcript.py" "$transcript"
            "$repo/tests/golden/demo_log_screen.txt" "$DOS_PAUSE_PROMPT"
            "$DOS_LAST_DRIVE:" "${logs[@]}")
        python3 "$DOS_SCRIPTS_DIR/demo_transcript.py" sample "$transcript" "${logs[@]:0:3}"
        # A screen that paused: PAUSE's prompt before each part.
        awk -v prompt="$DOS_PAUSE_PROMPT" 'BEGIN { RS = ORS = "\r\n" } /^== / { print prompt } { print }' \
            "$work/SCREEN.TXT" >"$work/PAUSED.TXT"
        # The own shell's values as a run in C:\BATTOOLS leaves them: the two lines that are a
        # value alone are where the demo came back to.
        sed -i -e 's/DRV=x and CWD=x/DRV=C: and CWD=\\BATTOOLS/' -e 's/^x\r$/C:\\BATTOOLS\r/' \
            -e "s/TOPDISK left x current/TOPDISK left $DOS_LAST_DRIVE: current/" "$work/OWN.TXT"
        expect_sample_passes "${checker[@]}"
        back=$(grep -n 'came back to:' "$work/OWN.TXT" | tail -n 1 | cut -d: -f1)
        if [[ $case_name == demo_line_missing ]]; then
            # "   DEMO.BAT goes on: BATRUN ended with exit status 0."
            line=$(grep -n 'BATRUN ended with' "$work/SECOND.TXT" | cut -d: -f1)
            edit_lines "$work/SECOND.TXT" "$line" -
            expect_failure "a log with a line missing" '^FAIL SECOND\.TXT( line [0-9]+)?: ' \
                "${checker[@]}"
        elif [[ $case_name == demo_log_ends_early ]]; then
            # Everything after BATRUN's usage: the blank line and "End of the demo.".
            line=$(grep -n 'where y: is the drive' "$work/SECOND.TXT" | cut -d: -f1)
            sed -i "$((line + 1)),\$d" "$work/SECOND.TXT"
            expect_failure "a log that ends early" '^FAIL SECOND\.TXT: [0-9]+ lines, expected [0-9]+$' \
                "${checker[@]}"
        elif [[ $case_name == demo_lines_swapped ]]; then
            # The usage line and the one before it, in the screen's last rows.
            line=$(grep -n '^usage: batrun' "$work/SCREEN.TXT" | cut -d: -f1)
            edit_lines "$work/SCREEN.TXT" $((line - 1)) "$line"
            expect_failure "a screen with two lines swapped" '^FAIL SCREEN\.TXT: the screen ends with' \
                "${checker[@]}"
        elif [[ $case_name == demo_empty_value ]]; then
            sed -i 's/^\(   HWPROBE A  adapter  *\)x\r$/\1\r/' "$work/SECOND.TXT"
            expect_failure "a log with an empty value" \
                "^FAIL SECOND\\.TXT line [0-9]+: '   HWPROBE A  adapter +', expected" "${checker[@]}"
        elif [[ $case_name == demo_back_once ]]; then
            # The last return, its line and the directory after it.
            edit_lines "$work/OWN.TXT" "$back" -
            edit_lines "$work/OWN.TXT" "$back" -
            expect_failure "a log that comes back once" \
                "^FAIL OWN\\.TXT: DIRMARK noted C:.BATTOOLS, the demo came back to \\[[^],]*\\]\$" \
                "${checker[@]}"
        elif [[ $case_name == demo_no_log ]]; then
            rm "$work/SECOND.TXT"
            expect_failure "a run that wrote no log" '^FAIL SECOND\.TXT: DEMO\.BAT wrote no log$' \
                "${checker[@]}"
        elif [[ $case_name == demo_no_mark ]]; then
            sed -i '/DIRMARK stored DRV=/d' "$work/OWN.TXT"
            expect_failure "a log without DIRMARK's result" \
                '^FAIL OWN\.TXT: no DIRMARK or no TOPDISK result$' "${checker[@]}"
        elif [[ $case_name == demo_topdisk_elsewhere ]]; then
            sed -i "s/TOPDISK left $DOS_LAST_DRIVE: current/TOPDISK left A: current/" "$work/OWN.TXT"
            expect_failure "a log where TOPDISK left A: current" \
                "^FAIL OWN\\.TXT: TOPDISK left A: current, not $DOS_LAST_DRIVE:\$" "${checker[@]}"
        elif [[ $case_name == demo_prompt_nopause ]]; then
            printf '%s\r\n' "$DOS_PAUSE_PROMPT" >>"$work/SCREEN.TXT"
            expect_failure "a screen with PAUSE's prompt though NOPAUSE was set" \
                "^FAIL SCREEN\\.TXT: PAUSE's prompt is on the screen, though NOPAUSE was set" \
                "${checker[@]}"
        elif [[ $case_name == demo_pause_missing ]]; then
            line=$(grep -n -F -x "$DOS_PAUSE_PROMPT"$'\r' "$work/PAUSED.TXT" | head -n 1 | cut -d: -f1)
            edit_lines "$work/PAUSED.TXT" "$line" -
            expect_failure "a screen where a part does not pause" \
                "^FAIL PAUSED\\.TXT: '== .*' follows '.*', not PAUSE's prompt\$" "${checker[@]}"
        elif [[ $case_name == demo_last_pauses ]]; then
            printf '%s\r\n' "$DOS_PAUSE_PROMPT" >>"$work/PAUSED.TXT"
            expect_failure "a screen whose last part pauses" \
                "^FAIL PAUSED\\.TXT: the last part, '== .*', pauses after it\$" "${checker[@]}"
        else
            sed -i "$((back + 1))s/BATTOOLS/OTHER/" "$work/OWN.TXT"
            expect_failure "a log that comes back elsewhere the second time" \
                "^FAIL OWN\\.TXT: DIRMARK noted C:.BATTOOLS, the demo came back to \\[.*BATTOOLS.*, .*OTHER.*\\]\$" \
                "${checker[@]}"
        fi
        ;;
    # The demo and the examples on the DOS, with a screen reader that writes nothing: the
    # screen's part of each scenario must fail it, and the scenario must say so.
    demo_blank_screen)
        exit_with_7 >"$faults/SCREENTX.COM"
        expect_failure "a SCREENTX.COM that writes nothing" \
            $'SCREEN\\.TXT: the screen ends with\nDEMO\\.BAT did not show what the transcript says\n^FAIL LOGSCR\\.TXT line 1: \n^FAIL PAUSED\\.TXT: the screen shows fewer than two parts' \
            scenario demo_test.sh "$package" "$faults/SCREENTX.COM" "$version" "$work/scenario"
        ;;
    examples_blank_screen)
        exit_with_7 >"$faults/SCREENTX.COM"
        expect_failure "a SCREENTX.COM that writes nothing" \
            $'NEEDVGA\\.BAT \\(a VGA\\) on [a-z_0-9]+: the screen does not show\nan example did not do what its text says' \
            scenario examples_test.sh "$package/BATTOOLS" "$repo/README.md" "$program_dir" \
            "$faults/SCREENTX.COM" "$work/scenario"
        ;;
    # The examples' checker: its sample of good runs, the screen of the first case that shows
    # two lines with those swapped, or that of the first case with its line dropped; the first
    # case ending in the root instead of its own folder.
    examples_lines_swapped | examples_line_missing | examples_ended_elsewhere | \
        examples_other_branch | examples_fixture_recorded | examples_no_screen | examples_texts)
        export DOS_MACHINE DOS_SHELL_ENV_FOUND DOS_FOLDER_DRIVES
        export DOS_MACHINE_LIST="${DOS_MACHINES[*]}"
        texts=("$package/BATTOOLS/"*.TXT "$repo/README.md")
        python3 "$DOS_SCRIPTS_DIR/examples.py" sample "$work/runs"
        checker=(python3 "$DOS_SCRIPTS_DIR/examples.py" check "$work/runs" "${texts[@]}")
        expect_sample_passes "${checker[@]}"
        if [[ $case_name == examples_lines_swapped ]]; then
            screen=$(grep -c . "$work/runs/$DOS_MACHINE"/OUT/*.SCR | awk -F: '$2 >= 2 { print $1; exit }')
            [[ -n $screen ]] || { echo "control $case_name: no case shows two lines" >&2; exit 1; }
            edit_lines "$screen" 1 2
            expect_failure "a screen with two lines swapped" 'the screen does not show .* in this order' \
                "${checker[@]}"
        elif [[ $case_name == examples_line_missing ]]; then
            edit_lines "$work/runs/$DOS_MACHINE/OUT/C1.SCR" 1 -
            expect_failure "a screen with its line missing" 'the screen does not show .* in this order' \
                "${checker[@]}"
        elif [[ $case_name == examples_other_branch ]]; then
            other=$(grep -m 1 -o 'This needs a VGA;[^.]*\.' "$package/BATTOOLS/HWPROBE.TXT")
            printf '%s\r\n' "$other" >>"$work/runs/$DOS_MACHINE/OUT/C1.SCR"
            expect_failure "a screen with a message of the branch not taken" \
                'NEEDVGA\.BAT \(a VGA\) on [a-z_0-9]+: the screen shows .*, a message of another branch$' \
                "${checker[@]}"
        elif [[ $case_name == examples_fixture_recorded ]]; then
            recorded=("$work/runs/$DOS_MACHINE"/OUT/*.RAN)
            printf 'TARGET=\r\n' >"${recorded[0]}"
            expect_failure "a fixture that recorded another value" \
                "on [a-z_0-9]+: its fixture recorded 'TARGET=', expected '.*'\$" "${checker[@]}"
        elif [[ $case_name == examples_no_screen ]]; then
            rm "$work/runs/$DOS_MACHINE/OUT/C1.SCR"
            expect_failure "a case whose screen was not read" \
                'NEEDVGA\.BAT \(a VGA\) on [a-z_0-9]+: no screen was read after it$' "${checker[@]}"
        elif [[ $case_name == examples_texts ]]; then
            # Each fault: the texts it edits (HWPROBE.TXT, README.md or both: sed's edit), the
            # texts the checker reads (all, or those without NEEDVGA.BAT), the pattern.
            hwprobe=$package/BATTOOLS/HWPROBE.TXT batrun=$package/BATTOOLS/BATRUN.TXT
            marker='^ *---- NEEDVGA\.BAT -'
            edits=("$hwprobe|/^ *---- end of NEEDVGA\.BAT /d|check|^FAIL HWPROBE\.TXT: NEEDVGA\.BAT has no end marker\$"
                "$hwprobe|/$marker/{n;s/^  //}|check|^FAIL HWPROBE\.TXT: NEEDVGA\.BAT is not indented as its marker\$"
                "$repo/README.md|/$marker/{n;s/\$/ x/}|check|^FAIL README\.md shows NEEDVGA\.BAT otherwise than HWPROBE\.TXT\$"
                "$repo/README.md|\$a ---- EXTRA.BAT ----\\n@ECHO OFF\\n---- end of EXTRA.BAT ----|prepare|^FAIL no case runs EXTRA\.BAT\$"
                "$batrun $repo/README.md|s/needs BACKUP\.BAT/needs RESTORE.BAT/|prepare|^FAIL NIGHTLY\.BAT needs RESTORE\.BAT, and there is no fixture RESTORE\.BAT\$"
                "|none|prepare|^FAIL NEEDVGA\.BAT \\(a VGA\\): no text shows it\$")
            for edit in "${edits[@]}"; do
                IFS='|' read -r edited change command pattern <<<"$edit"
                rm -rf "$faults/texts" && mkdir -p "$faults/texts"
                faulty=()
                for text in "${texts[@]}"; do
                    copy=$faults/texts/${text##*/}
                    if [[ " $edited " == *" $text "* ]]; then
                        sed "$change" "$text" >"$copy"
                        cmp -s "$copy" "$text" && { echo "control $case_name: '$change' left $text as it was" >&2; exit 1; }
                    elif [[ $change == none ]] && grep -q "$marker" "$text"; then
                        continue
                    else
                        cp "$text" "$copy"
                    fi
                    faulty+=("$copy")
                done
                arguments=("$work/runs")
                [[ $command == prepare ]] && arguments=("$work/prepared" "$program_dir" "$program_dir/SCREENTX.COM")
                expect_failure "texts edited by '$change'" "$pattern" \
                    python3 "$DOS_SCRIPTS_DIR/examples.py" "$command" "${arguments[@]}" "${faulty[@]}"
            done
        else
            printf 'C:\\\r\n' >"$work/runs/$DOS_MACHINE/OUT/C1.CD"
            expect_failure "an example that ends in the root" \
                'on [a-z_0-9]+: it ended in C:\\, not in C:\\C1 where it started$' "${checker[@]}"
        fi
        ;;
    # The package test: the built program it compares the package's with, one byte flipped, or
    # of the same size with every byte other.
    package_flipped_byte | package_other_bytes)
        if [[ $case_name == package_flipped_byte ]]; then
            flip_last_byte "$program_dir/${tools[0]}" "$faults/${tools[0]}"
        else
            flip_every_byte "$program_dir/${tools[0]}" "$faults/${tools[0]}"
        fi
        programs_with "$faults/${tools[0]}"
        expect_failure "the package against a ${tools[0]} with other bytes" \
            "^FAIL BATTOOLS\\.ZIP BIN/${tools[0]//./\\.} \\([0-9]+ bytes\\) is not the built" \
            python3 "$repo/tests/package/package_test.py" programs "$package" "$faults/dos" \
            "$version" "${tools[@]}"
        ;;
    *)
        echo "control_test.sh: no case $case_name" >&2
        exit 1
        ;;
esac
