#!/usr/bin/env bash
# TOPDISK.COM on a DOS: it leaves the last valid drive (DOS_LAST_DRIVE: Z: in DOSBox and DOSBox-X,
# C: in FreeDOS, which starts the batch there) current, the calling batch file goes on, its
# redirected banner is exactly the banner's bytes, and /q with more words after it (not read) only
# leaves the banner out. With a floppy
# on A: (an image the batch mounts, or the floppy DOS booted from), DRVMAP.COM shows what the
# engine's drive map (44h, 0Eh) answers (DOS_FLOPPY_DRIVE_MAP), which the model's machines of
# these DOSes answer too, and TOPDISK still ends on the last drive. Where the engine boots from
# its one floppy with no hard disk (DOS_NO_HARD_DISK_BOOT), B: is A:'s phantom and TOPDISK must
# end on the letter the drive map names for B: (A:), started from A: or from B: (where a TOPDISK
# that ended on the phantom left a batch file): a disk prompt waits there otherwise. Started from
# A:, TOPDISK /Q writes no banner and still ends on the last drive, and TOPDISK /H leaves A:
# current and ends with 99.
#
#   topdisk_test.sh TOPDISK.COM DRVMAP.COM [WORK_DIR]
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

usage="usage: topdisk_test.sh TOPDISK.COM DRVMAP.COM [WORK_DIR]"
program=${1:?$usage}
drvmap=${2:?$usage}
dos_need_files "$program" "$drvmap"
work=$(dos_work_dir "${3:-}" topdisk)

cp "$program" "$work/TOPDISK.COM"
cp "$drvmap" "$work/DRVMAP.COM"
# The floppy on A:: an empty image that the batch mounts, where the engine mounts images, or the
# floppy DOS booted from (DOS_BOOT_FLOPPY), its one floppy drive with B: as its phantom.
floppy=()
if [[ $DOS_MOUNTS -eq 1 ]]; then
    MTOOLS_SKIP_CHECK=1 mformat -C -f 1440 -v FLOPPY -i "$work/FLOPPY.IMG" ::
    floppy=('imgmount a FLOPPY.IMG -t floppy >NUL')
elif [[ $DOS_BOOT_FLOPPY -ne 1 ]]; then
    dos_fail "the engine neither mounts a floppy image nor boots from a floppy"
    dos_finish
fi
dos_add_status_reader "$work"
# With C: mounted DOSBox accepts A:, B:, C: and Z: out of 26 letters, FreeDOS A:, B: and C:. Z:
# is read-only, so what is written while the last drive is current goes to C: by its full name;
# ERRLVL.BAT runs on C: again.
dos_write "$work/TEST.BAT" '@echo off' \
    'TOPDISK.COM >C:\BANNER1.TXT' 'cd >C:\DRIVE1.TXT' 'C:' 'call ERRLVL.BAT plain' \
    'TOPDISK.COM /q with more words >C:\BANNER2.TXT' 'cd >C:\DRIVE2.TXT' 'C:' \
    'call ERRLVL.BAT quiet_more' 'echo went on>C:\AFTER.TXT' \
    "${floppy[@]}" 'DRVMAP.COM >C:\MAP.TXT' \
    'TOPDISK.COM >NUL' 'cd >C:\DRIVE3.TXT' 'C:' 'echo went on>C:\AFTER3.TXT' \
    'A:' 'C:\TOPDISK.COM /Q >C:\QUIET.TXT' 'cd >C:\DRIVEQ.TXT' 'C:' 'call ERRLVL.BAT quiet' \
    'A:' 'C:\TOPDISK.COM /H >C:\UNKNOWN.TXT' 'cd >C:\DRIVEU.TXT' 'C:' 'call ERRLVL.BAT unknown'

dos_run "$DOS_MACHINE" "$work" TEST.BAT || dos_finish

banner=$(dos_source_text topdisk/topdisk.cpp kBannerPieces | sed '$ s/\$$//' | od -An -tx1)
for run in 1 2; do
    name=$([[ $run == 1 ]] && echo plain || echo quiet_more)
    dos_expect_status "$work" "$name" 0
    [[ -f $work/BANNER$run.TXT ]] || { dos_fail "$name: no banner file"; continue; }
    expected=
    [[ $run == 1 ]] && expected=$banner
    [[ $(od -An -tx1 <"$work/BANNER$run.TXT") == "$expected" ]] ||
        dos_fail "$name: banner bytes $(od -An -c <"$work/BANNER$run.TXT")"
    [[ $(tr -d '\r\n' <"$work/DRIVE$run.TXT" 2>/dev/null) == "$DOS_LAST_DRIVE:\\" ]] ||
        dos_fail "$name: current drive afterwards: $(cat "$work/DRIVE$run.TXT" 2>/dev/null)"
done
[[ -f $work/AFTER.TXT ]] || dos_fail "the batch file did not go on after TOPDISK"

# Checks that DRVMAP.COM wrote into FILE the answers ANSWER... (the current drive's, then A: to
# D:'s, each "CARRY AX" as the engine file has them) and the current drive CURRENT (1 = A:).
#   expect_map FILE CURRENT ANSWER...
expect_map() {
    local file=$1 current=$2 drive=0 answer lines=()
    shift 2
    for answer in "$@"; do
        lines+=("drive $drive carry ${answer% *} ax ${answer#* }")
        drive=$((drive + 1))
    done
    dos_expect_lines "$file" "${lines[@]}" "current drive $current"
}
expect_map "$work/MAP.TXT" 3 "${DOS_FLOPPY_DRIVE_MAP[@]}"
[[ $(tr -d '\r\n' <"$work/DRIVE3.TXT" 2>/dev/null) == "$DOS_LAST_DRIVE:\\" ]] ||
    dos_fail "floppy on A:: current drive afterwards: $(cat "$work/DRIVE3.TXT" 2>/dev/null)"
[[ -f $work/AFTER3.TXT ]] || dos_fail "floppy on A:: the batch file did not go on after TOPDISK"

# From A:, with /Q and with an argument it does not take. Each name: its status, the drive
# current afterwards.
for run in quiet:0:$DOS_LAST_DRIVE unknown:99:A; do
    IFS=: read -r name status drive <<<"$run"
    file=${name^^}
    dos_expect_status "$work" "$name" "$status"
    [[ -f $work/$file.TXT && ! -s $work/$file.TXT ]] ||
        dos_fail "$name: standard output holds $(od -An -c "$work/$file.TXT" 2>/dev/null)"
    got=$(tr -d '\r\n' <"$work/DRIVE${file:0:1}.TXT" 2>/dev/null | tr '[:lower:]' '[:upper:]')
    [[ $got == "$drive:\\" ]] || dos_fail "$name: current drive afterwards: ${got:-nothing}, not $drive:"
done

# One floppy and no hard disk: the batch and its files on A:, and every program run by its full
# name, for a load from the phantom's letter would stop at the disk prompt (as a shell's CD
# there does: DRVMAP.COM reads the current drive instead).
alone_note=
if [[ $DOS_NO_HARD_DISK_BOOT -eq 1 ]]; then
    alone=$(dos_work_dir "${3:+$3/alone}" topdisk_alone)
    cp "$program" "$alone/TOPDISK.COM"
    cp "$drvmap" "$alone/DRVMAP.COM"
    # The cases: a name, the drive the batch makes current before TOPDISK.
    cases=("from A:=A:" "from B:, A:'s phantom=B:")
    lines=('@echo off' 'A:\DRVMAP.COM >A:\ALONEMAP.TXT')
    for number in "${!cases[@]}"; do
        lines+=("${cases[$number]#*=}" 'A:\TOPDISK.COM >NUL' "A:\DRVMAP.COM >A:\CASE$number.TXT" 'A:')
    done
    # A batch that stopped here fails the run itself: the runner waits for its last line.
    dos_write "$alone/ALONE.BAT" "${lines[@]}"
    if DOS_NO_HARD_DISK=1 dos_run "$DOS_MACHINE" "$alone" ALONE.BAT; then
        expect_map "$alone/ALONEMAP.TXT" 1 "${DOS_NO_HARD_DISK_DRIVE_MAP[@]}"
        # The letter B:'s device goes by now (AL of its answer), 1 = A:.
        answer=${DOS_NO_HARD_DISK_DRIVE_MAP[2]}
        alone_drive=$((${answer#* } & 255))
        letters=(- A B C D E F G H I J K L M N O P Q R S T U V W X Y Z)
        for number in "${!cases[@]}"; do
            got=$(tr -d '\r' <"$alone/CASE$number.TXT" 2>/dev/null | sed -n 's/^current drive //p')
            [[ $got == "$alone_drive" ]] ||
                dos_fail "one floppy, no hard disk, ${cases[$number]%=*}: current drive afterwards:" \
                    "${letters[${got:-0}]}:, not ${letters[$alone_drive]}:"
        done
        alone_note=", and ${letters[$alone_drive]}: with one floppy and no hard disk"
    fi
fi

dos_finish "TOPDISK.COM left $DOS_LAST_DRIVE: current, also with a floppy on A:$alone_note," \
    "and wrote its banner exactly"
