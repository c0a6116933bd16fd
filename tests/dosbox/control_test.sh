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
# shellcheck source=run_dosbox.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dosbox.sh"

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
repo=$(cd "$DOSBOX_SCRIPTS_DIR/../.." && pwd)

# The fault programs too small to build: .COM files of a few instructions.
# mov ax,4C07h / int 21h: ends with 7, whatever it was asked.
exit_with_7() { printf '\xB8\x07\x4C\xCD\x21'; }
# mov ax,[0002h] / inc ax / mov es,ax / mov byte [es:0],0 / mov ax,4C00h / int 21h: writes the
# first byte of the paragraph after the arena header that follows its block (PSP:0002h names
# that header), then ends with 0.
write_above_block() { printf '\xA1\x02\x00\x40\x8E\xC0\x26\xC6\x06\x00\x00\x00\xB8\x00\x4C\xCD\x21'; }
# mov dx,010Ch / mov ah,09h / int 21h / mov ax,4C00h / int 21h, then the banner at 010Ch: prints
# TOPDISK's banner and selects no drive.
banner_only() {
    printf '\xBA\x0C\x01\xB4\x09\xCD\x21\xB8\x00\x4C\xCD\x21'
    printf '\n\rTopdisk  Version 1.0a %s\n\r$' "$(dos_notice)"
}

# mov ax,4C00h / int 21h: ends with 0 and does nothing.
exit_with_0() { printf '\xB8\x00\x4C\xCD\x21'; }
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
    bash "$DOSBOX_SCRIPTS_DIR/$script" "$@"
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
    sed "$1" "$DOSBOX_SCRIPTS_DIR/ERRLVL.BAT" >"$faults/ERRLVL.BAT"
    cmp -s "$faults/ERRLVL.BAT" "$DOSBOX_SCRIPTS_DIR/ERRLVL.BAT" &&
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
    # hwprobe: a program that ends with another status than each selector's code.
    hwprobe_status)
        exit_with_7 >"$faults/HWPROBE.COM"
        expect_failure "a HWPROBE.COM that ends with 7" 'HWPROBE\.COM A: expected status [0-9]+, got 7$' \
            scenario hwprobe_test.sh "$faults/HWPROBE.COM" "$work/scenario"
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
    # topdisk and its arguments: the tool that does not read them (its banner with /Q, the last
    # drive with /H), one that ends with 7, one that does nothing with /Q either.
    topdisk_ignores_arguments)
        ignores_arguments "$program_dir/TOPDISK.COM" "$faults/TOPDISK.COM"
        expect_failure "a TOPDISK.COM that does not read its arguments" \
            $'^FAIL .* quiet: standard output holds\n^FAIL .* unknown: standard output holds\n^FAIL .* unknown: current drive afterwards: [A-Z]:\\\\, not A:$' \
            scenario topdisk_test.sh "$faults/TOPDISK.COM" "$program_dir/DRVMAP.COM" "$work/scenario"
        ;;
    topdisk_status_7)
        exit_with_7 >"$faults/TOPDISK.COM"
        expect_failure "a TOPDISK.COM that ends with 7" \
            $'quiet: expected status 0, got 7$\nunknown: expected status 99, got 7$' \
            scenario topdisk_test.sh "$faults/TOPDISK.COM" "$program_dir/DRVMAP.COM" "$work/scenario"
        ;;
    topdisk_quiet_selects_nothing)
        exit_with_0 >"$faults/TOPDISK.COM"
        expect_failure "a TOPDISK.COM that does nothing" \
            '^FAIL .* quiet: current drive afterwards: A:\\, not [A-Z]:$' \
            scenario topdisk_test.sh "$faults/TOPDISK.COM" "$program_dir/DRVMAP.COM" "$work/scenario"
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
    # dirmark: a program that ends with 7, in the second shell as well.
    dirmark_second_status)
        exit_with_7 >"$faults/DIRMARK.COM"
        expect_failure "a DIRMARK.COM that ends with 7" 'second: expected status [0-9]+, got 7$' \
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
    # help: a DIRMARK /? that ends with 7.
    help_status)
        exit_with_7 >"$faults/DIRMARK.COM"
        expect_failure "a DIRMARK.COM that ends with 7" 'dirmark: expected status 0, got 7$' \
            scenario help_test.sh "$program_dir/HWPROBE.COM" "$faults/DIRMARK.COM" \
            "$program_dir/TOPDISK.COM" "$program_dir/BATRUN.EXE" "$work/scenario"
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
    # The demo's checker: its own sample of a good run, a line of a log dropped, or its last
    # lines (what a demo that stopped early leaves); two lines of the screen's last part swapped.
    demo_line_missing | demo_log_ends_early | demo_lines_swapped)
        transcript=$repo/tests/golden/demo_log.txt
        logs=("$work/SECOND.TXT=second" "$work/SCREEN.TXT=screen")
        checker=(python3 "$DOSBOX_SCRIPTS_DIR/demo_transcript.py" "$transcript"
            "$repo/tests/golden/demo_log_screen.txt" "$DOS_PAUSE_PROMPT"
            "$DOS_LAST_DRIVE:" "${logs[@]}")
        python3 "$DOSBOX_SCRIPTS_DIR/demo_transcript.py" sample "$transcript" "${logs[@]}"
        expect_sample_passes "${checker[@]}"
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
        else
            # The usage line and the one before it, in the screen's last rows.
            line=$(grep -n '^usage: batrun' "$work/SCREEN.TXT" | cut -d: -f1)
            edit_lines "$work/SCREEN.TXT" $((line - 1)) "$line"
            expect_failure "a screen with two lines swapped" '^FAIL SCREEN\.TXT: the screen ends with' \
                "${checker[@]}"
        fi
        ;;
    # The demo and the examples on the DOS, with a screen reader that writes nothing: the
    # screen's part of each scenario must fail it, and the scenario must say so.
    demo_blank_screen)
        exit_with_7 >"$faults/SCREENTX.COM"
        expect_failure "a SCREENTX.COM that writes nothing" \
            $'SCREEN\\.TXT: the screen ends with\nDEMO\\.BAT did not show what the transcript says' \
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
    # two lines with those swapped, or that of the first case with its line dropped.
    examples_lines_swapped | examples_line_missing)
        export DOS_MACHINE DOS_SHELL_ENV_FOUND DOS_FOLDER_DRIVES
        export DOS_MACHINE_LIST="${DOS_MACHINES[*]}"
        texts=("$package/BATTOOLS/"*.TXT "$repo/README.md")
        python3 "$DOSBOX_SCRIPTS_DIR/examples.py" sample "$work/runs"
        checker=(python3 "$DOSBOX_SCRIPTS_DIR/examples.py" check "$work/runs" "${texts[@]}")
        expect_sample_passes "${checker[@]}"
        if [[ $case_name == examples_lines_swapped ]]; then
            screen=$(grep -c . "$work/runs/$DOS_MACHINE"/OUT/*.SCR | awk -F: '$2 >= 2 { print $1; exit }')
            [[ -n $screen ]] || { echo "control $case_name: no case shows two lines" >&2; exit 1; }
            edit_lines "$screen" 1 2
            expect_failure "a screen with two lines swapped" 'the screen does not show .* in this order' \
                "${checker[@]}"
        else
            edit_lines "$work/runs/$DOS_MACHINE/OUT/C1.SCR" 1 -
            expect_failure "a screen with its line missing" 'the screen does not show .* in this order' \
                "${checker[@]}"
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
