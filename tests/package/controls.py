#!/usr/bin/env python3
"""The negative controls of the package test: each case gives one check of package_test.py a
copy of the package with one fault in its zip, and passes only when that check fails with the
line that names the fault; where the fault has an edge, the copy just inside it must pass.

usage: controls.py CASE DIST_DIR PROGRAM_DIR VERSION WORK_DIR PROGRAM...

DIST_DIR is build/dist, PROGRAM_DIR build/dos, VERSION the release's, WORK_DIR a folder of the
case's own (emptied first), PROGRAM... the tools' files in the package's order.
"""
import os
import re
import shutil
import subprocess
import sys
import warnings
import zipfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "package_test.py")
ZIP = "BATTOOLS.ZIP"
TEXT = "DOC/BATTOOLS/HWPROBE.TXT"


def fail(message):
    sys.exit(f"FAIL control {sys.argv[1]}: {message}")


def rewritten(dist, work, name, change):
    """A copy of the package in WORK/NAME whose zip holds the entries change(entries) gives, a
    list of (ZipInfo, bytes); each entry keeps its own record (made on MS-DOS, its date)."""
    copy = os.path.join(work, name)
    shutil.copytree(dist, copy, ignore=shutil.ignore_patterns("web"))
    with zipfile.ZipFile(os.path.join(dist, ZIP)) as original:
        entries = [(info, original.read(info)) for info in original.infolist()]
    os.remove(os.path.join(copy, ZIP))
    # A doubled entry is the fault of one case, which zipfile warns about.
    warnings.filterwarnings("ignore", "Duplicate name")
    with zipfile.ZipFile(os.path.join(copy, ZIP), "w") as archive:
        for info, data in change(entries):
            archive.writestr(info, data)
    return copy


def run_check(check, dist, args):
    result = subprocess.run([sys.executable, CHECKER, check, dist] + args, capture_output=True,
                            text=True)
    return result.returncode, result.stdout + result.stderr


def expect_failure(check, dist, args, pattern, what):
    status, output = run_check(check, dist, args)
    if status != 1 or not re.search(pattern, output, re.M):
        fail(f"package.{check} given {what} ended with {status}, not 1 with a line /{pattern}/; "
             f"it said:\n{output}")
    print(f"package.{check} failed on {what}, as it must:")
    print(re.search(pattern, output, re.M).group(0))


def expect_pass(check, dist, args, what):
    status, output = run_check(check, dist, args)
    if status != 0:
        fail(f"package.{check} given {what} ended with {status}, not 0; it said:\n{output}")
    print(f"package.{check} passed {what}, as it must")


def with_line_of(columns):
    """The entries with line 2 of TEXT made COLUMNS columns long."""
    def change(entries):
        result = []
        for info, data in entries:
            if info.filename == TEXT:
                lines = data.split(b"\r\n")
                lines[1] = (lines[1] + b" " + b"x" * columns)[:columns]
                data = b"\r\n".join(lines)
            result.append((info, data))
        return result
    return change


def with_extra(entries):
    info = zipfile.ZipInfo("DOC/BATTOOLS/LOG.TXT", entries[-1][0].date_time)
    info.create_system = 0
    return entries + [(info, b"left by a demo run\r\n")]


def with_doubled(entries):
    program = next(e for e in entries if e[0].filename.startswith("BIN/") and e[1])
    at = entries.index(program)
    return entries[:at + 1] + [program] + entries[at + 1:]


def main():
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    case, dist, programs, version, work = sys.argv[1:6]
    args = [programs, version] + sys.argv[6:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    if case == "long_line":
        expect_pass("texts", rewritten(dist, work, "79", with_line_of(79)), args,
                    f"a line of 79 columns in {TEXT}")
        expect_failure("texts", rewritten(dist, work, "80", with_line_of(80)), args,
                       rf"^FAIL {re.escape(TEXT)} line 2: 80 columns, at most 79 allowed$",
                       f"a line of 80 columns in {TEXT}")
    elif case == "extra_entry":
        expect_failure("layout", rewritten(dist, work, "extra", with_extra), args,
                       r"^FAIL BATTOOLS\.ZIP holds entries beyond the layout: "
                       r"\['DOC/BATTOOLS/LOG\.TXT'\]$", "a zip with a LOG.TXT in DOC/BATTOOLS/")
    elif case == "doubled_entry":
        expect_failure("layout", rewritten(dist, work, "doubled", with_doubled), args,
                       r"^FAIL BATTOOLS\.ZIP holds more than one entry named "
                       rf"\['BIN/{re.escape(sys.argv[6])}'\]$",
                       f"a zip with BIN/{sys.argv[6]} twice")
    else:
        sys.exit(f"controls.py: no case {case}")


main()
