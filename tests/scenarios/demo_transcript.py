#!/usr/bin/env python3
"""Compares the logs of DEMO.BAT with the expected transcript.

usage: demo_transcript.py [--child-blank-line] TRANSCRIPT LOG_SCREEN PAUSE_PROMPT LAST_DRIVE LOG=SHELL...
       demo_transcript.py sample TRANSCRIPT LOG=SHELL...

LOG_SCREEN is the expected screen of a run with a log (each line the demo writes there, and
what the tools write to standard error after it), in the transcript's form. PAUSE_PROMPT is the
line that PAUSE shows on the engine (the engine's DOS_PAUSE_PROMPT), LAST_DRIVE the drive
TOPDISK ends on there ("Z:").

SHELL is "own" for a run in a shell whose environment DIRMARK finds and "second" for one where
it finds none;
"own-screen" and "second-screen" name what SCREENTX.COM read from a cleared screen after a run
with a log in that shell, which must be exactly LOG_SCREEN's lines (the rows below them blank);
"screen" names what SCREENTX.COM read from the screen after a run in the own shell without a
log and with NOPAUSE set, whose last rows must be the transcript's last lines, with no prompt of
PAUSE among them; "paused" a screen read after a run without a log and without NOPAUSE, where
each part the screen still shows must end with PAUSE's prompt, and the last part without one.
In the transcript <value> stands for any text within one line (what depends on the machine),
and a line that begins with "own>" or "second>" belongs only to the runs in that shell. A line
"child-blank>" is the empty row that a second shell writes to the screen as it starts (BATRUN's
child): an empty line with --child-blank-line (the engine's DOS_CHILD_SHELL_BLANK_LINE), else none.
TOPDISK's banner ends its lines with LF CR, every other line ends with CR LF; both count as one
line end. In the shell's own runs the directory shown after each return must also be the one
that DIRMARK noted, and TOPDISK must have left LAST_DRIVE current.

sample writes each LOG as a run that showed the transcript leaves it, for the shells "second"
and "screen" (no machine's values to note: each <value> is "x"): the negative controls spoil one
line of it (control_test.sh).
"""
import os
import re
import sys

failed = False
child_blank_line = "--child-blank-line" in sys.argv
if child_blank_line:
    sys.argv.remove("--child-blank-line")


def fail(message):
    global failed
    print("FAIL " + message)
    failed = True


def expected(transcript, shell):
    lines = []
    for line in open(transcript).read().split("\n"):
        if line == "child-blank>":
            lines += [""] if child_blank_line else []
            continue
        match = re.match(r"^(own|second)> ?(.*)$", line)
        if not match:
            lines.append(line)
        elif match.group(1) == shell:
            lines.append(match.group(2))
    return lines


def compare(name, text, want):
    lines = text.replace("\r\n", "\n").replace("\n\r", "\n").split("\n")
    for number, (got, pattern) in enumerate(zip(lines, want), 1):
        regex = ".+".join(re.escape(part) for part in pattern.split("<value>"))
        if not re.fullmatch(regex, got):
            fail(f"{name} line {number}: {got!r}, expected {pattern!r}")
            return
    if len(lines) != len(want):
        fail(f"{name}: {len(lines)} lines, expected {len(want)}")


def check_returns(name, text, last_drive):
    marked = re.search(r"DIRMARK stored DRV=(\S+) and CWD=(\S+)\r\n", text)
    last = re.search(r"TOPDISK left (\S+) current", text)
    if not marked or not last:
        fail(f"{name}: no DIRMARK or no TOPDISK result")
        return
    home = marked.group(1) + marked.group(2)
    returns = re.findall(r"came back.*:\r\n(.*)\r\n", text)
    if returns != [home, home]:
        fail(f"{name}: DIRMARK noted {home}, the demo came back to {returns}")
    if last.group(1) != last_drive:
        fail(f"{name}: TOPDISK left {last.group(1)} current, not {last_drive}")


# The lines that the demo writes after the last step that also writes to standard error, which
# shows on the screen between them and is in no log.
SCREEN_TAIL = 6


def check_screen(name, text, want):
    rows = text.split("\r\n")
    while rows and not rows[-1]:
        rows.pop()
    while want and not want[-1]:
        want = want[:-1]
    if rows[-SCREEN_TAIL:] != want[-SCREEN_TAIL:]:
        fail(f"{name}: the screen ends with {rows[-SCREEN_TAIL:]}, expected {want[-SCREEN_TAIL:]}")


def check_log_screen(name, text, want):
    rows = text.split("\r\n")
    while rows and not rows[-1]:
        rows.pop()
    while want and not want[-1]:
        want = want[:-1]
    compare(name, "\r\n".join(rows), want)


def check_pauses(name, text, paused, prompt):
    rows = [row for row in text.split("\r\n") if row]
    headings = [number for number, row in enumerate(rows) if row.startswith("== ")]
    if not paused:
        if prompt in rows:
            fail(f"{name}: PAUSE's prompt is on the screen, though NOPAUSE was set: {rows}")
        return
    if len(headings) < 2:
        fail(f"{name}: the screen shows fewer than two parts: {rows}")
        return
    for number in headings:
        if number > 0 and rows[number - 1] != prompt:
            fail(f"{name}: {rows[number]!r} follows {rows[number - 1]!r}, not PAUSE's prompt")
    if prompt in rows[headings[-1]:]:
        fail(f"{name}: the last part, {rows[headings[-1]]!r}, pauses after it")


def sample(transcript, runs):
    for run in runs:
        path, shell = run.rsplit("=", 1)
        lines = expected(transcript, "own" if shell == "screen" else shell)
        text = "\r\n".join(line.replace("<value>", "x") for line in lines)
        open(path, "wb").write(text.encode("ascii"))


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "sample":
        sample(sys.argv[2], sys.argv[3:])
        return
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    log_screen, prompt, last_drive = sys.argv[2:5]
    for run in sys.argv[5:]:
        path, shell = run.rsplit("=", 1)
        name = os.path.basename(path)
        if not os.path.exists(path):
            fail(f"{name}: DEMO.BAT wrote no log")
            continue
        text = open(path, "rb").read().decode("ascii", "replace")
        if shell.endswith("-screen"):
            check_log_screen(name, text, expected(log_screen, shell.split("-")[0]))
            continue
        if shell in ("screen", "paused"):
            check_pauses(name, text, shell == "paused", prompt)
            if shell == "screen":
                check_screen(name, text, expected(sys.argv[1], "own"))
            continue
        compare(name, text, expected(sys.argv[1], shell))
        if shell == "own":
            check_returns(name, text, last_drive)
    sys.exit(1 if failed else 0)


main()
