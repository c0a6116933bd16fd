#!/usr/bin/env bash
# The negative controls of the page's test: each case gives page_test.js a page with one fault
# (a style that spoils the layout at some window sizes, a note whose example does not work as
# typed, a release file that misbehaves in the page's DOS) and passes only when the test fails
# with the line that names that fault.
#
#   control_test.sh CASE WEB_DIR RELEASE_DIR VERSION WORK_DIR
#
# WEB_DIR is build/dist/web, RELEASE_DIR build/dist (whose folder and zip a faulty release file
# is packed from again, by tools/pack-web), VERSION the release's, WORK_DIR the case's own folder
# (emptied first). Exit status 0 when the test failed as it must, 1 otherwise.
set -euo pipefail

usage="usage: control_test.sh CASE WEB_DIR RELEASE_DIR VERSION WORK_DIR"
case_name=${1:?$usage}
web=${2:?$usage}
release=${3:?$usage}
version=${4:?$usage}
work=${5:?$usage}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
rm -rf "$work"
mkdir -p "$work"
page=$work/web

# The page with STYLE after its own style sheet.
page_with_style() {
    cp -r "$web" "$page"
    STYLE=$1 perl -0pi -e 's|</head>|<style>$ENV{STYLE}</style>\n</head>|' "$page/index.html"
}

# The page with the text FROM of its index.html replaced by TO.
page_with_text() {
    cp -r "$web" "$page"
    FROM=$1 TO=$2 perl -0pi -e 's/\Q$ENV{FROM}\E/$ENV{TO}/ or die "no $ENV{FROM}\n"' \
        "$page/index.html"
}

# The page packed from a copy of the release whose BATTOOLS/NAME holds the bytes on stdin.
page_with_file() {
    mkdir "$work/release"
    cp -r "$release/BATTOOLS" "$release/BATTOOLS.ZIP" "$release/BATTOOLS.IMG" "$work/release/"
    cat >"$work/release/BATTOOLS/$1"
    python3 "$repo/tools/pack-web" "$work/release" "$page"
}

# Runs the page's test on the faulty page and passes when it fails with a line that matches the
# extended regular expression PATTERN.
expect_failure() {
    local what=$1 pattern=$2 status=0 log=$work/output.txt
    node "$here/page_test.js" "$page" "$work/page" "$version" >"$log" 2>&1 || status=$?
    if [[ $status -ne 1 ]] || ! grep -qE -- "$pattern" "$log"; then
        echo "FAIL control $case_name: page_test.js given $what ended with status $status," \
            "not 1 with a line /$pattern/; it said:" >&2
        cat "$log" >&2
        exit 1
    fi
    echo "page_test.js failed on $what, as it must:"
    grep -m 1 -E -- "$pattern" "$log"
}

case $case_name in
black_box)
    page_with_style '@media (max-width: 45rem) { #dos { height: 70vh !important; } }'
    expect_failure "a DOS screen in a black box 70% of the window high on a phone" \
        "^FAIL 390 x 844: the DOS screen's black box is [0-9]+ x [0-9]+ at .*, larger than the screen"
    ;;
stretched)
    page_with_style '#dos canvas { height: 50% !important; }'
    expect_failure "a DOS screen squeezed to half its height" \
        "^FAIL 1366 x 768: the DOS screen is [0-9]+ x [0-9]+ at .*, not of the shape of the emulator's 640 x 400 frame"
    ;;
narrow)
    page_with_style '@media (max-width: 45rem) { #dos { width: 80% !important; } }'
    expect_failure "a DOS screen 80% of a phone's width" \
        "^FAIL 390 x 844: the DOS screen is 299 px wide, less than 90% of the window's 390"
    ;;
notes_over)
    page_with_style 'aside { margin-left: -10rem; }'
    expect_failure "the notes moved over the DOS screen" \
        "^FAIL 1366 x 768: the notes, .*, lie over the DOS screen"
    ;;
wide_page)
    page_with_style '@media (max-width: 45rem) { aside { min-width: 30rem; } }'
    expect_failure "notes wider than a phone" \
        "^FAIL 390 x 844: the page is [0-9]+ px wide, wider than the window"
    ;;
short_screen)
    page_with_style '@media (min-aspect-ratio: 3 / 2) { #dos { height: 60% !important; } }'
    expect_failure "a DOS screen 60% as high as a wide window lets it be" \
        "^FAIL 1366 x 768: the DOS screen is only [0-9]+ px high$"
    ;;
link_outside)
    page_with_style 'header p a:first-child { position: relative; left: -30rem; }'
    expect_failure "a link moved out of the window" \
        "^FAIL 1366 x 768: outside the window: BATTOOLS.TXT$"
    ;;
batrun_line)
    page_with_text 'BATRUN Z:\COMMAND.COM DEMORUN.BAT' 'BATRUN %COMSPEC% DEMORUN.BAT'
    expect_failure "a BATRUN line with %COMSPEC%, which this prompt does not replace" \
        '^FAIL BATRUN %COMSPEC% DEMORUN.BAT: the screen shows \["%COMSPEC%: cannot run'
    ;;
errorlvl_line)
    page_with_text 'ERRORLVL HWPROBE A</code>' 'ERRORLVL HWPROBE D</code>'
    expect_failure "an ERRORLVL line for the display, not the adapter" \
        '^FAIL ERRORLVL HWPROBE D: the screen shows \["HWPROBE D ended with exit status 5"\]'
    ;;
hwprobe_prints)
    # mov dx,010Ch / mov ah,09h / int 21h / mov ax,4C04h / int 21h, then "VGA" and CR LF at
    # 010Ch: prints a line and ends with the VGA code, as if HWPROBE A also said it.
    printf '\xBA\x0C\x01\xB4\x09\xCD\x21\xB8\x04\x4C\xCD\x21VGA\r\n$' | page_with_file HWPROBE.COM
    expect_failure "a HWPROBE that prints a line" '^FAIL HWPROBE A printed \["VGA"\], expected nothing$'
    ;;
errorlvl_units)
    # ERRORLVL.BAT without its test for a 9 in the units.
    grep -v '^IF ERRORLEVEL %ELH%%ELT%9 SET ELU=9' "$release/BATTOOLS/ERRORLVL.BAT" |
        page_with_file ERRORLVL.BAT
    expect_failure "an ERRORLVL.BAT that reads 9 as 8" \
        '^FAIL ERRORLVL read the statuses .* as .*"S9.COM ended with exit status 8"'
    ;;
*)
    echo "control_test.sh: no case $case_name" >&2
    exit 1
    ;;
esac
