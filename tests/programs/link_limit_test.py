#!/usr/bin/env python3
"""Links each DOS program again with its limit at its own size, which must link, and one byte
below it, which the link must refuse; a script that measured the size from another origin, or
compared loosely, would let a program grow past its limit.

usage: link_limit_test.py DOS_DIR PROGRAM.COM|PROGRAM.EXE...
"""
import os
import subprocess
import sys
import tempfile

REFUSAL = "program exceeds its size limit"


def link(arguments, limit, output):
    command = [a.replace("@LIMIT@", str(limit)).replace("@OUTPUT@", output) for a in arguments]
    return subprocess.run(command, capture_output=True, text=True)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    folder, failures = sys.argv[1], []
    with tempfile.TemporaryDirectory() as scratch:
        for program in sys.argv[2:]:
            name = os.path.splitext(program)[0]
            size = os.path.getsize(os.path.join(folder, program))
            with open(os.path.join(folder, name + ".link")) as listing:
                arguments = [line for line in listing.read().split("\n") if line]
            output = os.path.join(scratch, name + ".elf")
            fits = link(arguments, size, output)
            if fits.returncode != 0:
                failures.append(f"{program} ({size} bytes) did not link with a limit of {size}:"
                                f" {fits.stderr.strip()}")
            over = link(arguments, size - 1, output)
            if over.returncode == 0 or REFUSAL not in over.stderr:
                failures.append(f"{program} ({size} bytes) with a limit of {size - 1}: status "
                                f"{over.returncode}, not refused with \"{REFUSAL}\"")
            else:
                print(f"{program}: {size} bytes link with a limit of {size}, not {size - 1}")
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


main()
