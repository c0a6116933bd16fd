#!/usr/bin/env python3
"""Checks of the release package that tools/pack-release leaves in build/dist.

usage: package_test.py CHECK DIST_DIR PROGRAM_DIR

CHECK is one of the functions named in CHECKS below. Each reads the package with the tools a
user would take (unzip, mdir, mcopy) and prints one line per fault, naming the file and what
differed; the exit status is 1 when there was any.
"""
import os
import re
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACK = os.path.join(REPO, "tools", "pack-release")
PROGRAMS = ["HWPROBE.COM", "DIRMARK.COM", "TOPDISK.COM", "BATRUN.EXE"]
DOCS = ["BATTOOLS.TXT", "HWPROBE.TXT", "DIRMARK.TXT", "TOPDISK.TXT", "BATRUN.TXT",
        "LICENSE.TXT", "DEMO.BAT", "DEMORUN.BAT"]
# The FreeDOS package layout, each folder before what it holds.
LAYOUT = (["APPINFO/", "APPINFO/BATTOOLS.LSM", "BIN/"] + ["BIN/" + p for p in PROGRAMS]
          + ["DOC/", "DOC/BATTOOLS/"] + ["DOC/BATTOOLS/" + d for d in DOCS])
# What the floppy image and the unpacked folder hold, all in one folder.
FLAT = sorted(PROGRAMS + DOCS)
MTOOLS = dict(os.environ, MTOOLS_SKIP_CHECK="1")

faults = []


def fault(message):
    faults.append(message)
    print("FAIL " + message)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, env=MTOOLS).stdout


def zip_member(dist, name):
    return run("unzip", "-p", os.path.join(dist, "BATTOOLS.ZIP"), name)


def zip_names(dist):
    return run("unzip", "-Z1", os.path.join(dist, "BATTOOLS.ZIP")).decode().split()


def zip_path(name):
    return next(entry for entry in LAYOUT if entry.rsplit("/", 1)[-1] == name)


def figures(programs):
    """What the build's figures are, as the packer states them: {program: (bytes, memory)}."""
    lines = subprocess.run([sys.executable, PACK, "--figures", programs], check=True,
                           capture_output=True, text=True).stdout.split("\n")
    return {w[0]: (int(w[1]), int(w[2])) for w in (line.split() for line in lines) if w}


def check_layout(dist, _):
    names = zip_names(dist)
    if sorted(names) != sorted(LAYOUT) or len(names) != len(set(names)):
        fault(f"BATTOOLS.ZIP holds {names}, the layout is {LAYOUT}")
    short = re.compile(r"^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$")
    for name in names:
        for part in name.rstrip("/").split("/"):
            if not short.match(part):
                fault(f"BATTOOLS.ZIP: {name}: {part} is not an 8.3 DOS name")
    unpacked = sorted(os.listdir(os.path.join(dist, "BATTOOLS")))
    if unpacked != FLAT:
        fault(f"the unpacked folder BATTOOLS holds {unpacked}, expected {FLAT}")


def check_programs(dist, programs):
    for program in PROGRAMS:
        built = open(os.path.join(programs, program), "rb").read()
        copies = {"BATTOOLS.ZIP BIN/" + program: zip_member(dist, "BIN/" + program),
                  "BATTOOLS/" + program: open(os.path.join(dist, "BATTOOLS", program),
                                              "rb").read()}
        for where, data in copies.items():
            if data != built:
                fault(f"{where} ({len(data)} bytes) is not the built {program} "
                      f"({len(built)} bytes)")


def check_lsm(dist, _):
    text = zip_member(dist, "APPINFO/BATTOOLS.LSM").decode("ascii").split("\r\n")
    if text[0] != "Begin3" or text[-2:] != ["End", ""]:
        fault(f"BATTOOLS.LSM does not run from Begin3 to End: {text[0]!r} ... {text[-2:]!r}")
    fields = dict(re.match(r"^([\w-]+):\s+(.*)$", line).groups()
                  for line in text if re.match(r"^[\w-]+:", line))
    wanted = {"Title": r"BATTOOLS", "Version": r"1\.0", "Entered-date": r"\d{4}-\d\d-\d\d",
              "Description": r".{10,}", "Keywords": r"\w+(, \w+)+",
              "Author": r"Batch Tools Team", "Maintained-by": r"Batch Tools Team",
              "Platforms": r"DOS\b.*", "Copying-policy": r"MIT"}
    for field, pattern in wanted.items():
        value = fields.get(field)
        if value is None:
            fault(f"BATTOOLS.LSM has no {field} field")
        elif not re.fullmatch(pattern, value):
            fault(f"BATTOOLS.LSM: {field} is {value!r}, expected /{pattern}/")


def check_floppy(dist, _):
    image = os.path.join(dist, "BATTOOLS.IMG")
    if os.path.getsize(image) != 1474560:
        fault(f"BATTOOLS.IMG is {os.path.getsize(image)} bytes, not a 1.44 MB floppy")
    label = run("mlabel", "-i", image, "-s", "::").decode().strip()
    if label != "Volume label is BATTOOLS":
        fault(f"BATTOOLS.IMG: mlabel says {label!r}, expected the label BATTOOLS")
    listed = sorted(line.rsplit("/", 1)[-1]
                    for line in run("mdir", "-i", image, "-b", "::/").decode().split())
    if listed != FLAT:
        fault(f"BATTOOLS.IMG lists {listed}, expected {FLAT}")
    with tempfile.TemporaryDirectory() as back:
        for name in FLAT:
            if name not in listed:
                continue
            run("mcopy", "-i", image, "::/" + name, os.path.join(back, name))
            read = open(os.path.join(back, name), "rb").read()
            if read != zip_member(dist, zip_path(name)):
                fault(f"BATTOOLS.IMG: {name} reads back other bytes than the zip's "
                      f"{zip_path(name)}")
            if read != open(os.path.join(dist, "BATTOOLS", name), "rb").read():
                fault(f"BATTOOLS.IMG: {name} reads back other bytes than BATTOOLS/{name}")


def check_texts(dist, _):
    for name in LAYOUT:
        if name.endswith("/") or name.startswith("BIN/"):
            continue
        data = zip_member(dist, name)
        if not data.endswith(b"\r\n"):
            fault(f"{name}: the last line has no CR LF")
        for number, line in enumerate(data.split(b"\r\n")[:-1], 1):
            where = f"{name} line {number}"
            if b"\r" in line or b"\n" in line:
                fault(f"{where}: a line end other than CR LF")
            if any(byte < 0x20 or byte > 0x7E for byte in line if byte not in b"\r\n"):
                fault(f"{where}: a byte that is not printable ASCII: {line!r}")
            if len(line) > 79:
                fault(f"{where}: {len(line)} columns, at most 79 allowed")


def check_figures(dist, programs):
    """The texts and the README state the sizes and memory of this build."""
    built = figures(programs)
    for program in PROGRAMS:
        size = os.path.getsize(os.path.join(programs, program))
        # What tools/size-report says the process header, image, data and stack take, rounded
        # up to whole paragraphs; the packer reads the figure elsewhere (the stack floor in the
        # map of a .COM, the header of the .EXE), and the two must agree.
        report = subprocess.run([sys.executable, os.path.join(REPO, "tools", "size-report"),
                                 os.path.join(programs, program.split(".")[0] + ".map")],
                                check=True, capture_output=True, text=True).stdout
        memory = (int(re.search(r"^memory (\d+) bytes", report, re.M).group(1)) + 15) // 16 * 16
        if built[program] != (size, memory):
            fault(f"pack-release --figures says {program} is {built[program][0]} bytes and "
                  f"needs {built[program][1]}; the file is {size} bytes, its map says {memory}")
    for program, (size, memory) in built.items():
        stem = program.split(".")[0]
        text = zip_member(dist, f"DOC/BATTOOLS/{stem}.TXT").decode().replace("\r\n", " ")
        text = re.sub(" +", " ", text)
        for figure, what in ((size, "size"), (memory, "memory")):
            if f"{figure:,} bytes" not in text:
                fault(f"{stem}.TXT does not give the {what} of {program}, {figure:,} bytes")
        overview = zip_member(dist, "DOC/BATTOOLS/BATTOOLS.TXT").decode()
        row = next((line for line in overview.split("\r\n") if line.startswith("  " + program) and "bytes" in line),
                   "")
        if not re.search(rf"\b{size:,} bytes\b.*\b{memory:,} bytes\b", row):
            fault(f"BATTOOLS.TXT: the row of {program} is {row!r}, expected {size:,} bytes "
                  f"and {memory:,} bytes")
        readme = open(os.path.join(REPO, "README.md")).read()
        want = f"| `{program}` | {size:,} bytes | {memory:,} bytes |"
        if want not in readme:
            fault(f"README.md: the table of sizes and memory has no row {want!r}")


def check_reproducible(dist, programs):
    """A second pack of the same build gives the same zip and floppy image, byte for byte."""
    with tempfile.TemporaryDirectory() as work:
        again = os.path.join(work, "dist")
        subprocess.run([sys.executable, PACK, programs, again], check=True)
        for name in ("BATTOOLS.ZIP", "BATTOOLS.IMG"):
            if open(os.path.join(dist, name), "rb").read() != open(os.path.join(again, name),
                                                                     "rb").read():
                fault(f"{name}: a second pack of the same programs gave other bytes")


def check_refusal(_, programs):
    """With a program missing the packer names it and leaves no package behind."""
    cases = {"only HWPROBE.COM": ["HWPROBE.COM"],
             "all but BATRUN.EXE": ["HWPROBE.COM", "DIRMARK.COM", "TOPDISK.COM"],
             "none": []}
    for case, present in cases.items():
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "dos")
            os.mkdir(source)
            for program in present:
                open(os.path.join(source, program), "wb").write(b"\xc3")
            out = os.path.join(work, "dist")
            result = subprocess.run([sys.executable, PACK, source, out], capture_output=True,
                                    text=True)
            missing = [p for p in PROGRAMS if p not in present]
            if result.returncode == 0:
                fault(f"{case}: pack-release succeeded without {', '.join(missing)}")
            if any(p not in result.stderr for p in missing):
                fault(f"{case}: pack-release did not name {', '.join(missing)}: "
                      f"{result.stderr.strip()!r}")
            if os.listdir(work) != ["dos"]:
                fault(f"{case}: pack-release left {sorted(os.listdir(work))} behind")


CHECKS = {name[len("check_"):]: f for name, f in globals().items() if name.startswith("check_")}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CHECKS:
        sys.exit(__doc__ + "\nchecks: " + ", ".join(CHECKS))
    CHECKS[sys.argv[1]](sys.argv[2], sys.argv[3])
    if faults:
        sys.exit(1)
    print(f"{sys.argv[1]}: the package is as it should be")


main()
