#!/usr/bin/env bash
# The shared helpers of run_dos.sh fed what must fail them: a file that is not the expected
# lines, a status that is not the expected one, a scenario's end after one failed check, a run
# that did not end well. Each case must count exactly the failures it should and name what
# differed; the same input that is right must count none. No DOS runs: dos_run is given a
# stand-in for run_dos that ends with the case's status, since the runner's own statuses are
# runner_test.sh's.
#
#   harness_test.sh [WORK_DIR]
set -euo pipefail
# shellcheck source=run_dos.sh
source "$(dirname "${BASH_SOURCE[0]}")/run_dos.sh"

work=$(dos_work_dir "${1:-}" harness)
problems=0
problem() {
    echo "PROBLEM [$DOS_ENGINE_NAME] $*" >&2
    problems=$((problems + 1))
}

# Runs the helper call in the arguments in a subshell, with the failure count at 0, and checks
# that it counted WANT failures and, where WANT is not 0, that its messages hold TEXT.
#   expect_failures CASE WANT TEXT COMMAND...
expect_failures() {
    local name=$1 want=$2 text=$3 output counted
    shift 3
    output=$( (
        dos_failures=0
        "$@"
        printf "\nCOUNTED %s\n" "$dos_failures"
    ) 2>&1) || true
    counted=$(sed -n 's/^COUNTED //p' <<<"$output")
    if [[ $counted != "$want" ]]; then
        problem "$name: expected $want failed check(s), counted ${counted:-none}; it said:" \
            $'\n'"$output"
    elif [[ $want -ne 0 && $output != *"$text"* ]]; then
        problem "$name: the failure does not say '$text'; it said:"$'\n'"$output"
    fi
}

# dos_expect_lines: the file must hold these lines exactly, each ended by CR LF.
lines=('first line' 'second line' 'third line')
line_files=(
    # file       failures  its bytes (printf %b)
    'RIGHT.TXT   0  first line\r\nsecond line\r\nthird line\r\n'
    'MISSING.TXT 1  first line\r\nthird line\r\n'
    'CHANGED.TXT 1  first line\r\nsecond lint\r\nthird line\r\n'
    'SWAPPED.TXT 1  second line\r\nfirst line\r\nthird line\r\n'
    'EXTRA.TXT   1  first line\r\nsecond line\r\nthird line\r\nx\r\n'
    'BARE_LF.TXT 1  first line\nsecond line\nthird line\n'
    'NO_END.TXT  1  first line\r\nsecond line\r\nthird line'
    'EMPTY.TXT   1  '
)
for row in "${line_files[@]}"; do
    read -r file want bytes <<<"$row"
    printf '%b' "$bytes" >"$work/$file"
    expect_failures "dos_expect_lines $file" "$want" "$file differs" \
        dos_expect_lines "$work/$file" "${lines[@]}"
done
expect_failures "dos_expect_lines on a file that is not there" 1 "NONE.TXT was not written" \
    dos_expect_lines "$work/NONE.TXT" "${lines[@]}"

# dos_expect_status and dos_status: ERRLVL.BAT's records, three digits each.
dos_write "$work/STATUS.TXT" 'zero 000' 'seven 007' 'ten 010' 'top 255' 'seventeen 017'
statuses=(
    # name       expected failures message
    "zero        0        0"
    "seven       7        0"
    "ten         10       0"
    "top         255      0"
    "zero        1        1  zero: expected status 1, got 0"
    "seven       17       1  seven: expected status 17, got 7"
    "top         254      1  top: expected status 254, got 255"
    "ten         0        1  ten: expected status 0, got 10"
    "absent      0        1  absent: expected status 0, got nothing"
)
for row in "${statuses[@]}"; do
    read -r name want failures message <<<"$row"
    expect_failures "dos_expect_status $name $want" "$failures" "$message" \
        dos_expect_status "$work" "$name" "$want"
done
rm "$work/STATUS.TXT"
expect_failures "dos_expect_status without STATUS.TXT" 1 "zero: expected status 0, got nothing" \
    dos_expect_status "$work" zero 0

# dos_finish: one failed check among passed ones fails the scenario, with the count.
finish_cases=(
    # failed checks before the end, exit status, what it must print
    "0 0 all passed"
    "1 1 1 check(s) failed on $DOS_ENGINE_NAME"
    "3 1 3 check(s) failed on $DOS_ENGINE_NAME"
)
for row in "${finish_cases[@]}"; do
    read -r failed want text <<<"$row"
    status=0
    output=$( (
        dos_failures=0
        for ((i = 0; i < failed; ++i)); do dos_fail "check $i"; done
        dos_finish "all passed"
    ) 2>&1) || status=$?
    if [[ $status -ne $want || $output != *"$text"* ]]; then
        problem "dos_finish after $failed failed check(s): expected status $want and '$text'," \
            "got status $status and:"$'\n'"$output"
    fi
done

# dos_run: a run that did not end well (a batch that stopped halfway, a hang, a crash) is a
# failed check and returns 1; only status 0 counts as run.
run_cases=(
    # run_dos's status, dos_run's, failed checks
    "0   0 0"
    "1   1 1"
    "124 1 1"
    "2   1 1"
)
for row in "${run_cases[@]}"; do
    read -r given want failures <<<"$row"
    output=$( (
        dos_failures=0
        run_dos() { return "$given"; }
        dos_run "$DOS_MACHINE" "$work" TEST.BAT || exit_status=$?
        printf "\nRETURNED %s COUNTED %s\n" "${exit_status:-0}" "$dos_failures"
    ) 2>&1)
    if [[ $output != *"RETURNED $want COUNTED $failures"* ]]; then
        problem "dos_run after a run with status $given: expected it to return $want with" \
            "$failures failed check(s); it said:"$'\n'"$output"
    elif [[ $failures -ne 0 && $output != *"(status $given)"* ]]; then
        problem "dos_run after a run with status $given: the failure does not name the" \
            "status:"$'\n'"$output"
    fi
done

if [[ $problems -ne 0 ]]; then
    echo "$problems helper case(s) went wrong on $DOS_ENGINE_NAME" >&2
    exit 1
fi
echo "run_dos.sh's helpers failed on every wrong input on $DOS_ENGINE_NAME, and only there"
