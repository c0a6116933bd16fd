#!/usr/bin/env python3
"""The figures the release states, from small fixtures rather than the build: pack-release's
memory figures are whole paragraphs, from a link map whose end is not on one too; the table of
BATTOOLS.TXT stays in line with figures of every width that fits its columns, and a figure too
wide for them is refused; size-report's memory counts the 256-byte process header besides the
image and the stack.

usage: figures_test.py WORK_DIR PROGRAM...

PROGRAM... the build's list of tools (e.g. HWPROBE.COM), in the package's order.
"""
import os
import re
import shutil
import subprocess
import sys
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACK = os.path.join(REPO, "tools", "pack-release")
SIZE_REPORT = os.path.join(REPO, "tools", "size-report")
WORK = sys.argv[1] if len(sys.argv) > 1 else ""
PROGRAMS = sys.argv[2:]
VERSION = "9.9"

faults = []


def fault(message):
    faults.append(message)
    print("FAIL " + message)


def fixture(name, programs):
    """A program folder for pack-release: each program {name: (file bytes, symbol, end)} with
    a link map that names only that symbol (stack_floor or held_end) at END."""
    folder = os.path.join(WORK, name)
    os.makedirs(folder)
    for program, (size, symbol, end) in programs.items():
        data = (b"MZ" if program.endswith(".EXE") else b"") + b"\x90" * size
        open(os.path.join(folder, program), "wb").write(data[:size])
        open(os.path.join(folder, os.path.splitext(program)[0] + ".map"), "w").write(
            f"Linker script and memory map\n\n                0x{end:08x}"
            f"                        {symbol} = .\n")
    return folder


def symbol_of(program):
    return "held_end" if program.endswith(".EXE") else "stack_floor"


def check_paragraphs():
    """Each program's memory from an end on a paragraph, one byte past it, and one byte short
    of the next: the figure is the end rounded up to whole paragraphs."""
    cases = {"on a paragraph": (0x6E0, 0x6E0), "one byte past one": (0x6E1, 0x6F0),
             "one byte short of the next": (0x6EF, 0x6F0)}
    for case, (end, wanted) in cases.items():
        folder = fixture("paragraphs " + case, {p: (600, symbol_of(p), end) for p in PROGRAMS})
        result = subprocess.run([sys.executable, PACK, "--figures", folder] + PROGRAMS,
                                capture_output=True, text=True)
        said = {w[0]: w[1:] for w in (line.split() for line in result.stdout.split("\n")) if w}
        for program in PROGRAMS:
            if said.get(program) != ["600", str(wanted)]:
                fault(f"pack-release --figures, {symbol_of(program)} {case} (0x{end:X}): "
                      f"{program} is {said.get(program)}, expected 600 bytes and {wanted} "
                      f"{result.stderr.strip()}")


def overview_rows(folder, name):
    out = os.path.join(WORK, name + " dist")
    result = subprocess.run([sys.executable, PACK, VERSION, folder, out] + PROGRAMS,
                            capture_output=True, text=True)
    if result.returncode != 0:
        return result, None
    with zipfile.ZipFile(os.path.join(out, "BATTOOLS.ZIP")) as archive:
        text = archive.read("DOC/BATTOOLS/BATTOOLS.TXT").decode("ascii").split("\r\n")
    return result, [line for line in text
                    if any(line.startswith("  " + p) for p in PROGRAMS) and "bytes" in line]


def check_table():
    """BATTOOLS.TXT's table of sizes and memory, with figures from one digit to the widest that
    its columns take, one program each: every row's "bytes" stand in the same columns; a figure
    wider than its column is refused, naming it, and nothing is packed."""
    widths = [(9, 0x10), (99_999, 0x26F0), (470, 0x6E0), (1_637, 0x5A0)]
    programs = {p: (size, symbol_of(p), end) for p, (size, end) in zip(PROGRAMS, widths)}
    result, rows = overview_rows(fixture("table", programs), "table")
    if rows is None:
        fault(f"pack-release refused figures that fit: {result.stderr.strip()}")
    else:
        # The sizes stand in one column; the memory figures in one column too among the rows
        # that say the same around them.
        places = {row: [m.start() for m in re.finditer(r"\bbytes\b", row)] for row in rows}
        wording = {row: re.sub(r"[\d,]+", "", row.split(None, 1)[1]).split() for row in rows}
        out_of_line = [row for row in rows if places[row][0] != places[rows[0]][0]
                       or any(wording[other] == wording[row] and places[other] != places[row]
                              for other in rows)]
        if len(rows) != len(PROGRAMS) or out_of_line:
            fault("BATTOOLS.TXT's table is out of line: " +
                  "; ".join(f"{row!r} has bytes at {at}" for row, at in places.items()))
    wide = dict(programs)
    wide[PROGRAMS[0]] = (100_000, symbol_of(PROGRAMS[0]), 0x10)
    result, rows = overview_rows(fixture("too wide", wide), "too wide")
    stem = os.path.splitext(PROGRAMS[0])[0]
    if rows is not None or f"@{stem}_SIZE:6@ is 100,000, wider than its 6 columns" not in result.stderr:
        fault(f"pack-release given {PROGRAMS[0]} of 100,000 bytes: exit status "
              f"{result.returncode}, said {result.stderr.strip()!r}, expected a refusal naming "
              f"@{stem}_SIZE:6@")
    if os.path.exists(os.path.join(WORK, "too wide dist")):
        fault("pack-release, given a figure too wide for its column, left a package behind")


# A link map as the link writes it, cut to what size-report reads: the output sections, one
# input section each, and the stack's size.
MAP = """Discarded input sections

 .text.unused   0x00000000       0x10 main.o

Linker script and memory map

                0x00000100                        . = 0x100

.text           0x00000100      0x100
 .text          0x00000100      0x100 main.o

.rodata         0x00000200       0x20
 .rodata        0x00000200       0x20 main.o

.data           0x00000220       0x11
 .data          0x00000220       0x11 main.o
                0x00000400                        stack_bytes = 0x400
"""


def check_size_report():
    """A .COM of 305 bytes (code 256, constants 32, data 17) with a 1,024-byte stack needs the
    process header's 256 bytes besides: 1,585 bytes, 1,600 in whole paragraphs."""
    path = os.path.join(WORK, "FIXTURE.map")
    open(path, "w").write(MAP)
    report = subprocess.run([sys.executable, SIZE_REPORT, path, "--shipped"],
                            capture_output=True, text=True).stdout
    wanted = ["FIXTURE, shipped: file 305 bytes: code 256, constants 32, data 17",
              "memory 1585 bytes from the process header: image 305, stack 1024; 1600 bytes in "
              "whole paragraphs, the figure of the texts"]
    if report.split("\n")[:2] != wanted:
        fault(f"size-report of the fixture map says {report.strip()!r}, expected {wanted}")


def main():
    if not WORK or not PROGRAMS:
        sys.exit(__doc__)
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    check_paragraphs()
    check_table()
    check_size_report()
    if faults:
        sys.exit(1)
    print("the packer's and the size report's figures are as they should be")


main()
