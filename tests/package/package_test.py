#!/usr/bin/env python3
"""Checks of the release package that tools/pack-release leaves in build/dist.

usage: package_test.py CHECK DIST_DIR PROGRAM_DIR VERSION PROGRAM...

CHECK is one of the functions named in CHECKS below. Each reads the package with the tools a
user would take (unzip, mdir, mcopy) and prints one line per fault, naming the file and what
differed; the exit status is 1 when there was any. VERSION is the build's project version,
PROGRAM... the build's list of tools (e.g. HWPROBE.COM), in the package's order.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACK = os.path.join(REPO, "tools", "pack-release")
PACK_WEB = os.path.join(REPO, "tools", "pack-web")
PROGRAMS = sys.argv[5:]
TEXTS = ["BATTOOLS.TXT"] + [os.path.splitext(p)[0] + ".TXT" for p in PROGRAMS]
DOCS = TEXTS + ["LICENSE.TXT", "DEMO.BAT", "DEMORUN.BAT"]
# The batch files a user runs as commands, beside the programs.
COMMANDS = ["ERRORLVL.BAT"]
SOURCES = "SOURCE/BATTOOLS/SOURCES.ZIP"
# The FreeDOS package layout, each folder before what it holds.
LAYOUT = (["APPINFO/", "APPINFO/BATTOOLS.LSM", "BIN/"] + ["BIN/" + p for p in PROGRAMS + COMMANDS]
          + ["DOC/", "DOC/BATTOOLS/"] + ["DOC/BATTOOLS/" + d for d in DOCS]
          + ["SOURCE/", "SOURCE/BATTOOLS/", SOURCES])
# What the floppy image and the unpacked folder hold, all in one folder.
FLAT = sorted(PROGRAMS + COMMANDS + DOCS)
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
    lines = subprocess.run([sys.executable, PACK, "--figures", programs] + PROGRAMS, check=True,
                           capture_output=True, text=True).stdout.split("\n")
    return {w[0]: (int(w[1]), int(w[2])) for w in (line.split() for line in lines) if w}


def check_layout(dist, *_):
    names = zip_names(dist)
    extra = sorted(set(names) - set(LAYOUT))
    if extra:
        fault(f"BATTOOLS.ZIP holds entries beyond the layout: {extra}")
    missing = [name for name in LAYOUT if name not in names]
    if missing:
        fault(f"BATTOOLS.ZIP lacks {missing} of the layout")
    doubled = sorted({name for name in names if names.count(name) > 1})
    if doubled:
        fault(f"BATTOOLS.ZIP holds more than one entry named {doubled}")
    # Each entry made on MS-DOS, with DOS attributes only (zip -k): "fat" in unzip's listing.
    for line in run("unzip", "-Z", os.path.join(dist, "BATTOOLS.ZIP")).decode().split("\n"):
        fields = line.split()
        if len(fields) >= 9 and fields[-1] in names and fields[2] != "fat":
            fault(f"BATTOOLS.ZIP: {fields[-1]} is marked as made on {fields[2]}, not MS-DOS")
    short = re.compile(r"^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$")
    for name in names:
        for part in name.rstrip("/").split("/"):
            if not short.match(part):
                fault(f"BATTOOLS.ZIP: {name}: {part} is not an 8.3 DOS name")
    unpacked = sorted(os.listdir(os.path.join(dist, "BATTOOLS")))
    if unpacked != FLAT:
        fault(f"the unpacked folder BATTOOLS holds {unpacked}, expected {FLAT}")


def check_programs(dist, programs, _):
    for program in PROGRAMS:
        built = open(os.path.join(programs, program), "rb").read()
        copies = {"BATTOOLS.ZIP BIN/" + program: zip_member(dist, "BIN/" + program),
                  "BATTOOLS/" + program: open(os.path.join(dist, "BATTOOLS", program),
                                              "rb").read()}
        for where, data in copies.items():
            if data != built:
                fault(f"{where} ({len(data)} bytes) is not the built {program} "
                      f"({len(built)} bytes)")


def lsm_fields(dist):
    """The LSM's fields, each as the list of its lines (a line that begins with a blank goes
    on the field above it)."""
    text = zip_member(dist, "APPINFO/BATTOOLS.LSM").decode("ascii").split("\r\n")
    if text[0] != "Begin3" or text[-2:] != ["End", ""]:
        fault(f"BATTOOLS.LSM does not run from Begin3 to End: {text[0]!r} ... {text[-2:]!r}")
    fields = {}
    for line in text[1:-2]:
        field = re.match(r"^([\w-]+):\s*(.*)$", line)
        if field:
            fields[field.group(1)] = [field.group(2)]
        elif line[:1].isspace() and fields:
            fields[list(fields)[-1]].append(line.strip())
        else:
            fault(f"BATTOOLS.LSM: {line!r} is neither a field nor a field's next line")
    return fields


def check_lsm(dist, _, version):
    """The fields FreeDOS's listings need, each with a value: one line where one is meant, a
    few where a summary is."""
    fields = lsm_fields(dist)
    wanted = {"Title": (r"BATTOOLS", 1), "Version": (re.escape(version), 1),
              "Entered-date": (r"\d{4}-\d\d-\d\d", 1), "Description": (r".{10,}", 1),
              "Summary": (r".{10,}", range(2, 6)), "Keywords": (r"\w+(, \w+)+", 1),
              "Author": (r"Batch Tools Team", 1), "Maintained-by": (r"Batch Tools Team", 1),
              "Primary-site": (r".{10,}", 1), "Platforms": (r"DOS\b.*", 1),
              "Copying-policy": (r"MIT", 1)}
    for field, (pattern, lines) in wanted.items():
        value = fields.get(field)
        counts = lines if isinstance(lines, range) else [lines]
        if value is None:
            fault(f"BATTOOLS.LSM has no {field} field")
        elif len(value) not in counts:
            fault(f"BATTOOLS.LSM: {field} has {len(value)} lines, expected "
                  f"{counts[0]}{'' if len(counts) == 1 else f' to {counts[-1]}'}")
        elif not re.fullmatch(pattern, " ".join(value)):
            fault(f"BATTOOLS.LSM: {field} is {' '.join(value)!r}, expected /{pattern}/")


def check_floppy(dist, *_):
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


def check_texts(dist, *_):
    for name in LAYOUT:
        if name.endswith("/") or name.startswith("SOURCE/") or name[4:] in PROGRAMS:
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
    # Each text is longer than a screen: its first line says how to page it.
    for text in TEXTS:
        first = zip_member(dist, "DOC/BATTOOLS/" + text).split(b"\r\n")[0].decode("ascii")
        if f"TYPE {text} | MORE" not in first:
            fault(f"{text}: the first line is {first!r}, not how to read it with "
                  f"TYPE {text} | MORE")
    # A tool's exit statuses fit MORE's first page: its table, from the "  Status" row to the
    # blank line after it, ends within the first 24 rows.
    for text in TEXTS[1:]:
        lines = zip_member(dist, "DOC/BATTOOLS/" + text).decode("ascii").split("\r\n")
        start = next((n for n, line in enumerate(lines) if line.startswith("  Status ")), None)
        if start is None:
            fault(f"{text}: no table of exit statuses (a row beginning '  Status ')")
            continue
        last = next((n for n in range(start, len(lines)) if not lines[n].strip()), len(lines))
        if last > 24:
            fault(f"{text}: its exit statuses end on row {last}, past MORE's first page of 24")


def check_version(dist, _, version):
    """Every place that shows the release's version shows the build's: the LSM (see check_lsm),
    each text's title, the demo's first line and the README."""
    for text in TEXTS:
        lines = zip_member(dist, "DOC/BATTOOLS/" + text).decode("ascii").split("\r\n")
        title = next((line for line in lines if " - " in line), "")
        if not title.startswith(f"{text.split('.')[0]} {version} - "):
            fault(f"{text}: the title is {title!r}, expected version {version}")
    demo = zip_member(dist, "DOC/BATTOOLS/DEMO.BAT").decode("ascii")
    if f"ECHO BATTOOLS {version} demo" not in demo:
        fault(f"DEMO.BAT does not show BATTOOLS {version}")
    readme = open(os.path.join(REPO, "README.md")).read()
    shown = sorted(set(re.findall(r"(?:[Rr]elease|DIRMARK|BATTOOLS) (\d+\.\d+)", readme)))
    if shown != [version]:
        fault(f"README.md names the release {shown}, expected only {version}")


def check_figures(dist, programs, _):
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


def check_reproducible(dist, programs, version):
    """A second pack of the same build gives the same zip and floppy image, byte for byte."""
    with tempfile.TemporaryDirectory() as work:
        again = os.path.join(work, "dist")
        subprocess.run([sys.executable, PACK, version, programs, again] + PROGRAMS, check=True,
                       stdout=subprocess.DEVNULL)
        for name in ("BATTOOLS.ZIP", "BATTOOLS.IMG"):
            if open(os.path.join(dist, name), "rb").read() != open(os.path.join(again, name),
                                                                     "rb").read():
                fault(f"{name}: a second pack of the same programs gave other bytes")


def check_refusal(_, programs, version):
    """With a program missing the packer names it and leaves no package behind."""
    cases = {f"only {PROGRAMS[0]}": PROGRAMS[:1], f"all but {PROGRAMS[-1]}": PROGRAMS[:-1],
             "none": []}
    for case, present in cases.items():
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "dos")
            os.mkdir(source)
            for program in present:
                open(os.path.join(source, program), "wb").write(b"\xc3")
            out = os.path.join(work, "dist")
            result = subprocess.run([sys.executable, PACK, version, source, out] + PROGRAMS,
                                    capture_output=True, text=True)
            missing = [p for p in PROGRAMS if p not in present]
            if result.returncode == 0:
                fault(f"{case}: pack-release succeeded without {', '.join(missing)}")
            if any(p not in result.stderr for p in missing):
                fault(f"{case}: pack-release did not name {', '.join(missing)}: "
                      f"{result.stderr.strip()!r}")
            if os.listdir(work) != ["dos"]:
                fault(f"{case}: pack-release left {sorted(os.listdir(work))} behind")


def check_strays(_, programs, version):
    """Files that are not the release's, where the packers read: a log that a demo run in the
    release folder left there (DEMO LOG.TXT), a program beside the built ones. Neither goes into
    the zip, the floppy, the release folder, nor the page's bundle or its texts."""
    stray, stray_program = "LOG.TXT", "EXTRA.COM"
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "dos")
        os.mkdir(source)
        for program in PROGRAMS:
            for name in (program, os.path.splitext(program)[0] + ".map"):
                shutil.copyfile(os.path.join(programs, name), os.path.join(source, name))
        open(os.path.join(source, stray_program), "wb").write(b"\xc3")
        dist = os.path.join(work, "dist")
        folder = os.path.join(dist, "BATTOOLS")

        def leave_stray():
            os.makedirs(folder, exist_ok=True)
            open(os.path.join(folder, stray), "wb").write(b"left by a demo run\r\n")

        leave_stray()
        subprocess.run([sys.executable, PACK, version, source, dist] + PROGRAMS, check=True,
                       stdout=subprocess.DEVNULL)
        names = zip_names(dist)
        taken = [n for n in names if n.endswith(("/" + stray, "/" + stray_program))]
        if taken:
            fault(f"pack-release took {taken} into BATTOOLS.ZIP")
        listed = run("mdir", "-i", os.path.join(dist, "BATTOOLS.IMG"), "-b", "::/").decode()
        taken = [n for n in (stray, stray_program) if re.search(rf"/{re.escape(n)}$", listed, re.M)]
        if taken:
            fault(f"pack-release took {taken} onto BATTOOLS.IMG")
        if sorted(os.listdir(folder)) != FLAT:
            fault(f"pack-release left the release folder holding {sorted(os.listdir(folder))}")

        # The demo runs in the release folder after the pack; the page is packed after that.
        leave_stray()
        web = os.path.join(dist, "web")
        subprocess.run([sys.executable, PACK_WEB, dist, web], check=True)
        bundles = glob.glob(os.path.join(web, "*.jsdos"))
        inner = run("unzip", "-Z1", bundles[0]).decode().split() if len(bundles) == 1 else []
        wanted = [".jsdos/dosbox.conf"] + ["BATTOOLS/" + n for n in FLAT]
        if sorted(inner) != sorted(wanted):
            fault(f"pack-web's bundle {bundles} holds {sorted(inner)}, expected {wanted}")
        texts = sorted(os.listdir(os.path.join(web, "BATTOOLS")))
        if texts != [n for n in FLAT if n.endswith(".TXT")]:
            fault(f"pack-web put the texts {texts} on the page")


def check_sources(dist, programs, version):
    """SOURCES.ZIP holds the files git tracks, as this tree has them, and builds the same
    programs; a tree without git (the unpacked sources themselves) packs without it and says
    so."""
    tracked = subprocess.run(["git", "-C", REPO, "ls-files"], check=True, capture_output=True,
                             text=True).stdout.split()
    tracked = sorted(name for name in tracked if os.path.isfile(os.path.join(REPO, name)))
    with tempfile.TemporaryDirectory() as work:
        archive = os.path.join(work, "SOURCES.ZIP")
        open(archive, "wb").write(zip_member(dist, SOURCES))
        names = sorted(run("unzip", "-Z1", archive).decode().split())
        if names != tracked:
            fault(f"SOURCES.ZIP: beyond the tracked files {sorted(set(names) - set(tracked))}, "
                  f"missing {sorted(set(tracked) - set(names))}")
        tree = os.path.join(work, "tree")
        run("unzip", "-q", archive, "-d", tree)
        for name in names:
            if name in tracked and open(os.path.join(tree, name), "rb").read() != open(
                    os.path.join(REPO, name), "rb").read():
                fault(f"SOURCES.ZIP: {name} differs from the working tree's")
        build = os.path.join(work, "build")
        for command in (["cmake", "-B", build, "-S", tree],
                        ["cmake", "--build", build, "-j", "6", "--target"]
                        + [os.path.splitext(p)[0] for p in PROGRAMS] + ["dist"]):
            result = subprocess.run(command, capture_output=True, text=True)
            if result.returncode != 0:
                fault(f"the unpacked sources: {' '.join(command)} failed:\n"
                      f"{result.stdout[-2000:]}{result.stderr[-2000:]}")
                return
        for program in PROGRAMS:
            if open(os.path.join(build, "dos", program), "rb").read() != open(
                    os.path.join(programs, program), "rb").read():
                fault(f"{program} built from SOURCES.ZIP differs from this build's")
        said = [line for line in result.stdout.split("\n") if "not a git work tree" in line]
        if len(said) != 1:
            fault(f"a build of the unpacked sources said {said} about the missing git")
        inner = run("unzip", "-Z1", os.path.join(build, "dist", "BATTOOLS.ZIP")).decode().split()
        if any(name.startswith("SOURCE/") for name in inner):
            fault(f"BATTOOLS.ZIP packed without git holds {inner}")


CHECKS = {name[len("check_"):]: f for name, f in globals().items() if name.startswith("check_")}


def main():
    if len(sys.argv) < 6 or sys.argv[1] not in CHECKS:
        sys.exit(__doc__ + "\nchecks: " + ", ".join(CHECKS))
    CHECKS[sys.argv[1]](*sys.argv[2:5])
    if faults:
        sys.exit(1)
    print(f"{sys.argv[1]}: the package is as it should be")


main()
