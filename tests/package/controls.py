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


def rewritten(dist, work, name, change, after=None):
    """A copy of the package in WORK/NAME whose zip holds the entries change(entries) gives, a
    list of (ZipInfo, bytes); each entry keeps its own record (made on MS-DOS, its date). Then
    after(copy), where given, spoils the copy's other files."""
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
    if after:
        after(copy)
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


def with_member(name, edit):
    """The entries with the bytes of NAME given by edit(bytes)."""
    def change(entries):
        return [(info, edit(data) if info.filename == name else data) for info, data in entries]
    return change


def without(name):
    return lambda entries: [(info, data) for info, data in entries if info.filename != name]


def made_on_unix(entries):
    info = entries[1][0]
    info.create_system = 3
    return entries


def with_long_name(entries):
    info = zipfile.ZipInfo("DOC/BATTOOLS/LONGNAME1.TXT", entries[-1][0].date_time)
    info.create_system = 0
    return entries + [(info, b"a name of nine letters\r\n")]


def lsm_line(old, new):
    return with_member("APPINFO/BATTOOLS.LSM", lambda data: data.replace(old, new, 1))


def line_two(new):
    """TEXT with its (empty) line 2 replaced by NEW."""
    return with_member(TEXT, lambda data: data.replace(b"\r\n\r\n", b"\r\n" + new + b"\r\n", 1))


def same(entries):
    return entries


def on_floppy(*command):
    """Runs the mtools COMMAND on the copy's floppy image (its "IMG" the image's path)."""
    def after(copy):
        image = os.path.join(copy, "BATTOOLS.IMG")
        subprocess.run([image if word == "IMG" else word for word in command], check=True,
                       env=dict(os.environ, MTOOLS_SKIP_CHECK="1"), capture_output=True)
    return after


def in_folder(name, data):
    def after(copy):
        with open(os.path.join(copy, "BATTOOLS", name), "wb") as file:
            file.write(data)
    return after


def grown_floppy(copy):
    with open(os.path.join(copy, "BATTOOLS.IMG"), "ab") as image:
        image.write(b"\0")


def figure(pattern, replacement, name=TEXT):
    return with_member(name, lambda data: re.sub(pattern, replacement, data, 1))


# The faults with one check each: the check, the change to the zip's entries (and, fifth, to
# the copy's other files), the line it must print, what the fault is.
FAULTS = {
    "missing_entry": ("layout", without(TEXT),
                      rf"^FAIL BATTOOLS\.ZIP lacks \['{re.escape(TEXT)}'\] of the layout$",
                      f"a zip without {TEXT}"),
    "unix_entry": ("layout", made_on_unix,
                   r"^FAIL BATTOOLS\.ZIP: APPINFO/BATTOOLS\.LSM is marked as made on \w+, not MS-DOS$",
                   "a zip whose LSM was made on Unix"),
    "long_name": ("layout", with_long_name,
                  r"^FAIL BATTOOLS\.ZIP: DOC/BATTOOLS/LONGNAME1\.TXT: LONGNAME1\.TXT is not an 8\.3 "
                  r"DOS name$", "a zip with a name of nine letters"),
    "no_last_line_end": ("texts", with_member(TEXT, lambda data: data[:-2]),
                         rf"^FAIL {re.escape(TEXT)}: the last line has no CR LF$",
                         f"a {TEXT} whose last line has no CR LF"),
    "bare_lf": ("texts", line_two(b"a\nb"),
                rf"^FAIL {re.escape(TEXT)} line 2: a line end other than CR LF$",
                f"a {TEXT} with a bare LF"),
    "tab": ("texts", line_two(b"a\tb"),
            rf"^FAIL {re.escape(TEXT)} line 2: a byte that is not printable ASCII",
            f"a {TEXT} with a tab"),
    "first_line": ("texts", with_member(TEXT, lambda data: data.replace(b" | MORE", b" |MORE", 1)),
                   r"^FAIL HWPROBE\.TXT: the first line is .*, not how to read it with",
                   f"a {TEXT} whose first line is another"),
    "no_status_table": ("texts", with_member(TEXT, lambda data: data.replace(b"\r\n  Status ", b"\r\n  State  ")),
                        r"^FAIL HWPROBE\.TXT: no table of exit statuses", f"a {TEXT} without its table"),
    "status_table_late": ("texts", line_two(b"\r\n" * 24),
                          r"^FAIL HWPROBE\.TXT: its exit statuses end on row \d+, past MORE's first page",
                          f"a {TEXT} whose table starts 24 rows lower"),
    "title_version": ("version", with_member(TEXT, lambda data: re.sub(rb"^HWPROBE [0-9.]+ - ", b"HWPROBE 0.0 - ", data, 1, re.M)),
                      r"^FAIL HWPROBE\.TXT: the title is 'HWPROBE 0\.0 - .*', expected version",
                      f"a {TEXT} whose title names 0.0"),
    "demo_version": ("version", with_member("DOC/BATTOOLS/DEMO.BAT", lambda data: re.sub(rb"ECHO BATTOOLS [0-9.]+ demo", b"ECHO BATTOOLS 0.0 demo", data)),
                     r"^FAIL DEMO\.BAT does not show BATTOOLS", "a DEMO.BAT that shows 0.0"),
    "lsm_end": ("lsm", lsm_line(b"\r\nEnd\r\n", b"\r\nEnd.\r\n"),
                r"^FAIL BATTOOLS\.LSM does not run from Begin3 to End", "an LSM without its End"),
    "lsm_stray_line": ("lsm", lsm_line(b"\r\nTitle:", b"\r\n(stray)\r\nTitle:"),
                       r"^FAIL BATTOOLS\.LSM: '\(stray\)' is neither a field nor a field's next line$",
                       "an LSM with a line that is no field"),
    "lsm_no_field": ("lsm", lsm_line(b"Author:", b"Writer:"),
                     r"^FAIL BATTOOLS\.LSM has no Author field$", "an LSM without Author"),
    "lsm_field_lines": ("lsm", lsm_line(b"\r\nKeywords:", b"\r\n                more\r\nKeywords:"),
                        r"^FAIL BATTOOLS\.LSM: Summary has 6 lines, expected 2 to 5$",
                        "an LSM whose Summary has 6 lines"),
    "lsm_field_value": ("lsm", lsm_line(b"Copying-policy: MIT", b"Copying-policy: GPL"),
                        r"^FAIL BATTOOLS\.LSM: Copying-policy is 'GPL', expected /MIT/$",
                        "an LSM whose licence is GPL"),
    "unpacked_extra": ("layout", same, r"^FAIL the unpacked folder BATTOOLS holds \[.*'LOG\.TXT'.*\], "
                       r"expected", "an unpacked folder with a LOG.TXT", in_folder("LOG.TXT", b"x\r\n")),
    "floppy_size": ("floppy", same, r"^FAIL BATTOOLS\.IMG is 1474561 bytes, not a 1\.44 MB floppy$",
                    "a floppy image a byte longer", grown_floppy),
    "floppy_label": ("floppy", same, r"^FAIL BATTOOLS\.IMG: mlabel says .*OTHER.*, expected the label",
                     "a floppy labelled OTHER", on_floppy("mlabel", "-i", "IMG", "::OTHER")),
    "floppy_missing_file": ("floppy", same, r"^FAIL BATTOOLS\.IMG lists \[.*\], expected \[",
                            "a floppy without DEMO.BAT", on_floppy("mdel", "-i", "IMG", "::/DEMO.BAT")),
    "floppy_not_zip": ("floppy", with_member(TEXT, lambda data: data + b"x\r\n"),
                       r"^FAIL BATTOOLS\.IMG: HWPROBE\.TXT reads back other bytes than the zip's",
                       f"a zip whose {TEXT} differs from the floppy's"),
    "floppy_not_folder": ("floppy", same,
                          r"^FAIL BATTOOLS\.IMG: HWPROBE\.TXT reads back other bytes than BATTOOLS/",
                          "an unpacked HWPROBE.TXT that differs from the floppy's",
                          in_folder("HWPROBE.TXT", b"x\r\n")),
    "text_size": ("figures", figure(rb"HWPROBE\.COM is [0-9,]+ bytes", b"HWPROBE.COM is 1 bytes"),
                  r"^FAIL HWPROBE\.TXT does not give the size of HWPROBE\.COM", f"a {TEXT} with another size"),
    "text_memory": ("figures", figure(rb"and [0-9,]+ bytes of memory", b"and 1 bytes of memory"),
                    r"^FAIL HWPROBE\.TXT does not give the memory of HWPROBE\.COM",
                    f"a {TEXT} with another memory figure"),
    "overview_row": ("figures", figure(rb"(\r\n  HWPROBE\.COM +)[0-9,]+ bytes", rb"\g<1>1 bytes",
                                       "DOC/BATTOOLS/BATTOOLS.TXT"),
                     r"^FAIL BATTOOLS\.TXT: the row of HWPROBE\.COM is ", "a BATTOOLS.TXT with another size"),
}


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
    elif case in FAULTS:
        check, change, pattern, what, *after = FAULTS[case]
        expect_failure(check, rewritten(dist, work, case, change, *after), args, pattern, what)
    else:
        sys.exit(f"controls.py: no case {case}")


main()
