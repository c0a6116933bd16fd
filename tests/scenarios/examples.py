#!/usr/bin/env python3
"""The batch examples of the DOS texts and the README, extracted and run as a user would.

usage: examples.py prepare WORK PROGRAM_DIR SCREENTX.COM TEXT...
       examples.py check WORK TEXT...
       examples.py sample WORK

The engine's facts come from the environment, as run_dos.sh reads them from the engine's
file: DOS_MACHINE_LIST (DOS_MACHINES, blank-separated), DOS_MACHINE, DOS_SHELL_ENV_FOUND and
DOS_FOLDER_DRIVES.

An example is a marked block, the same in every file that shows it:

    ---- NAME.BAT, needs FILE and FILE ---------
    @ECHO OFF
    ...
    ---- end of NAME.BAT ----------------------

with the block's common indent taken off. FILE is a fixture the example expects: a path with a
drive letter (another drive than C: is mounted from a folder of that letter) or one relative to
the folder the example runs in. prepare writes, for each machine of the engine that a case
below runs on, WORK/MACHINE with RUN.BAT, the programs in C:\\BIN (on the PATH), each case in a folder
of its own with its example and fixtures, and prints the machines, one a line. check reads what
the runs left (the screen after each example, the directory it ended in, what its fixtures
recorded) and prints one line per fault; both end with 1 when there was any. sample writes what
runs that did all the cases say would leave, for check: the negative controls spoil one file of
it (control_test.sh).
"""
import os
import re
import sys

from source_text import source_text

PROGRAMS = ["HWPROBE.COM", "DIRMARK.COM", "TOPDISK.COM", "BATRUN.EXE"]
BEGIN = re.compile(r"^(\s*)---- ([A-Z0-9_]{1,8}\.BAT)(?:, needs (.+?))? -+$")
END = "---- end of {} "
OTHER_DRIVE = re.compile(r"^([A-BD-Z]):\\")

# What each fixture does when it runs: it records, under the case's name (CASE), what it saw.
FIXTURES = {
    # CALLed by GOBUILD.BAT: the directory it runs in.
    "BUILD.BAT": ["@ECHO OFF", "CD >C:\\OUT\\%CASE%.RAN"],
    # Run by NIGHTLY.BAT through BATRUN, in a second command interpreter: the variable it sees.
    "BACKUP.BAT": ["@ECHO OFF", "ECHO TARGET=%TARGET%>C:\\OUT\\%CASE%.RAN"],
}


class Facts:
    """What the engine's file says of the DOS, as far as the examples part on it."""

    def __init__(self, environ):
        self.machines = environ["DOS_MACHINE_LIST"].split()
        self.vga = environ["DOS_MACHINE"]
        self.shell_env_found = environ["DOS_SHELL_ENV_FOUND"] == "1"
        self.mounts = environ["DOS_FOLDER_DRIVES"] == "mount"


class Case:
    """One run of an example: where (the machines it runs on, of those the engine has: None for
    the engine's VGA; and when, a test of the engine's facts), whether its fixtures are there and
    the programs on the PATH (else the example starts with exit status 0 and finds none of them),
    the lines its screen must show in this order ({home} is the case's folder), and what a
    fixture recorded (None when none may have run). Every example must end in the folder it
    started in, and show no message of a branch it did not take."""

    def __init__(self, name, example, shows, recorded=None, fixtures=True, machines=None,
                 when=lambda facts: True, programs=True):
        self.name, self.example, self.shows = name, example, shows
        self.recorded, self.fixtures, self.wanted, self.when = recorded, fixtures, machines, when
        self.programs = programs

    def machines(self, facts):
        if not self.when(facts):
            return []
        return [facts.vga] if self.wanted is None else [
            m for m in self.wanted if m in facts.machines]


NOT_VGA = "This needs a VGA; this machine has another adapter."
NO_MARK = "DIRMARK could not note where we are."
# TOPDISK's banner as the screen shows it, its blank line and line breaks dropped.
TOPDISK_BANNER = source_text("topdisk/topdisk.cpp", "kBannerPieces").strip("\n\r$")
CASES = [
    Case("a VGA", "NEEDVGA.BAT", ["VGA or better found."]),
    # CGA 2, EGA 3, MCGA 5, Hercules 6, MDA 1: on either side of the VGA's 4. (FreeDOS has none
    # of them: DOSBox boots it on svga_s3 only, and QEMU's no_video has no screen to read.)
    Case("no VGA", "NEEDVGA.BAT", [NOT_VGA], machines=["cga", "ega", "hercules", "mcga", "mda"]),
    # Not found, HWPROBE leaves the status as it was: 0 must not read as another adapter.
    Case("no HWPROBE", "NEEDVGA.BAT", ["HWPROBE did not run: is it on the PATH?"],
         programs=False),
    Case("DIRMARK's shell", "GOBUILD.BAT", ["Back in C:{home}"], "D:\\TOOLS",
         when=lambda facts: facts.shell_env_found),
    Case("no environment", "GOBUILD.BAT", [NO_MARK], when=lambda facts: not facts.shell_env_found),
    # The last drive (Z: in DOSBox and DOSBox-X; in FreeDOS D:, the disk that GOBUILD.BAT's
    # fixture makes, where \TOOLS is current) holds no RESULT.DAT.
    Case("DIRMARK's shell", "FETCH.BAT",
         [TOPDISK_BANNER, "The last drive holds no RESULT.DAT."],
         when=lambda facts: facts.shell_env_found),
    Case("no environment", "FETCH.BAT", [NO_MARK], when=lambda facts: not facts.shell_env_found),
    Case("BACKUP.BAT there", "NIGHTLY.BAT", ["BACKUP.BAT has run; this batch file goes on."],
         "TARGET=A:"),
    Case("no BACKUP.BAT", "NIGHTLY.BAT", ["There is no BACKUP.BAT here."], fixtures=False),
]

faults = []


def fault(message):
    faults.append(message)
    print("FAIL " + message)


def dos_lines(path):
    return open(path, "rb").read().decode("ascii", "replace").replace("\r\n", "\n").split("\n")


def blocks(path):
    """{name: (fixtures, lines)} of the marked blocks in one file."""
    found, lines = {}, dos_lines(path)
    for number, line in enumerate(lines):
        begin = BEGIN.match(line)
        if not begin:
            continue
        indent, name, needs = begin.groups()
        end = next((n for n in range(number + 1, len(lines))
                    if lines[n].strip().startswith(END.format(name))), None)
        if end is None:
            fault(f"{os.path.basename(path)}: {name} has no end marker")
            continue
        body = lines[number + 1:end]
        if any(not text.startswith(indent) for text in body if text):
            fault(f"{os.path.basename(path)}: {name} is not indented as its marker")
        found[name] = (needs.split(" and ") if needs else [],
                       [text[len(indent):] for text in body])
    return found


def examples(texts):
    """Every example, once: the same name in two files must be the same block."""
    found, where = {}, {}
    for path in texts:
        for name, block in blocks(path).items():
            if name in found and found[name] != block:
                fault(f"{os.path.basename(path)} shows {name} otherwise than {where[name]}")
            found.setdefault(name, block)
            where.setdefault(name, os.path.basename(path))
    return found


def write_dos(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").write("".join(line + "\r\n" for line in lines).encode("ascii"))


def case_folder(index):
    return f"C{index}"


def fixture_path(root, home, fixture):
    """Where on the host a fixture goes, and the drive to mount for it (or None)."""
    other = OTHER_DRIVE.match(fixture)
    parts = fixture.replace("\\", "/")
    if other:
        return os.path.join(root, other.group(1), parts[3:]), other.group(1)
    if parts.startswith("C:/"):
        return os.path.join(root, parts[3:]), None
    return os.path.join(root, home, parts), None


def engine_cases(facts):
    return [(index, case, case.machines(facts)) for index, case in enumerate(CASES, 1)
            if case.machines(facts)]


def prepare(facts, work, program_dir, screen_reader, texts):
    found = examples(texts)
    for name in found:
        if not any(case.example == name for case in CASES):
            fault(f"no case runs {name}")
    for case in CASES:
        if case.example not in found:
            fault(f"{case.example} ({case.name}): no text shows it")
    if faults:
        return
    machines = sorted({m for _, _, on in engine_cases(facts) for m in on})
    for machine in machines:
        root = os.path.join(work, machine)
        for program in PROGRAMS:
            write_binary(os.path.join(root, "BIN", program), os.path.join(program_dir, program))
        write_binary(os.path.join(root, "SCREENTX.COM"), screen_reader)
        os.makedirs(os.path.join(root, "OUT"), exist_ok=True)
        run, drives = ["@ECHO OFF", "SET PATH=C:\\BIN;%PATH%"], set()
        for index, case, on in engine_cases(facts):
            if machine not in on:
                continue
            home = case_folder(index)
            needs, lines = found[case.example]
            write_dos(os.path.join(root, home, case.example), lines)
            for fixture in needs if case.fixtures else []:
                path, drive = fixture_path(root, home, fixture)
                name = os.path.basename(path)
                if name not in FIXTURES:
                    fault(f"{case.example} needs {fixture}, and there is no fixture {name}")
                    continue
                write_dos(path, FIXTURES[name])
                drives |= {drive} - {None}
            # Each example starts in its own folder with nothing noted, on a clear screen; the
            # screen reader of the case before it left exit status 0.
            hide = [] if case.programs else ["SET KEEPPATH=%PATH%", "SET PATH="]
            run += ["C:", f"CD \\{home}", f"SET CASE={home}", "SET DRV=", "SET CWD="] + hide + [
                "CLS", f"CALL {case.example}", f"C:\\SCREENTX.COM >C:\\OUT\\{home}.SCR",
                f"CD >C:\\OUT\\{home}.CD"]
            if hide:
                run += ["SET PATH=%KEEPPATH%", "SET KEEPPATH="]
        # Where the runner makes the drives itself, it does so from the folders alone.
        if facts.mounts:
            run[1:1] = [f"MOUNT {drive} {drive}" for drive in sorted(drives)]
        write_dos(os.path.join(root, "RUN.BAT"), run + ["C:", "CD \\", "SET CASE="])
        print(machine)


def write_binary(path, source):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").write(open(source, "rb").read())


def echo_pattern(line):
    """What an ECHO line of the example shows, as a pattern: a %VARIABLE% can be anything."""
    text = re.match(r"^ECHO (.*)$", line, re.I).group(1)
    return re.compile(".*".join(re.escape(part) for part in re.split(r"%\w+%", text)))


def check(facts, work, texts):
    found = examples(texts)
    for index, case, on in engine_cases(facts):
        home = case_folder(index)
        echoes = [echo_pattern(line) for line in found[case.example][1]
                  if re.match(r"^ECHO [^.]", line, re.I) and line.upper() != "ECHO OFF"]
        shows = [line.format(home="\\" + home) for line in case.shows]
        for machine in on:
            where = f"{case.example} ({case.name}) on {machine}"
            out = os.path.join(work, machine, "OUT", home)
            if not os.path.exists(out + ".SCR"):
                fault(f"{where}: no screen was read after it")
                continue
            screen = [row.rstrip() for row in dos_lines(out + ".SCR")]
            while screen and not screen[-1]:
                screen.pop()
            rows = iter(screen)
            missing = [line for line in shows if line not in rows]
            if missing:
                fault(f"{where}: the screen does not show {missing} in this order: {screen}")
            for row in screen:
                if row not in shows and any(echo.fullmatch(row) for echo in echoes):
                    fault(f"{where}: the screen shows {row!r}, a message of another branch")
            ended = dos_lines(out + ".CD")[0] if os.path.exists(out + ".CD") else None
            if ended != f"C:\\{home}":
                fault(f"{where}: it ended in {ended}, not in C:\\{home} where it started")
            recorded = dos_lines(out + ".RAN")[0] if os.path.exists(out + ".RAN") else None
            if recorded != case.recorded:
                fault(f"{where}: its fixture recorded {recorded!r}, expected {case.recorded!r}")


def sample(facts, work):
    for index, case, on in engine_cases(facts):
        home = case_folder(index)
        for machine in on:
            out = os.path.join(work, machine, "OUT", home)
            write_dos(out + ".SCR", [line.format(home="\\" + home) for line in case.shows])
            write_dos(out + ".CD", [f"C:\\{home}"])
            if case.recorded is not None:
                write_dos(out + ".RAN", [case.recorded])


def main():
    args = sys.argv[1:]
    if len(args) >= 4 and args[0] == "prepare":
        prepare(Facts(os.environ), *args[1:4], args[4:])
    elif len(args) >= 2 and args[0] == "check":
        check(Facts(os.environ), args[1], args[2:])
    elif len(args) == 2 and args[0] == "sample":
        sample(Facts(os.environ), args[1])
    else:
        sys.exit(__doc__)
    sys.exit(1 if faults else 0)


main()
