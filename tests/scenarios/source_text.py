#!/usr/bin/env python3
"""The text of a constant of the tools' source, as the compiler joins it: its string literals
with their escapes applied, BATTOOLS_VERSION (the release's version) and
platform::kAuthorshipNotice. A check reads the texts a tool writes from here, so that each is
written once, in the tool.

usage: source_text.py FILE NAME    (FILE a path from the top of the tree)
"""
import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOKEN = re.compile(r'\s+|//[^\n]*|[{},]|"((?:[^"\\]|\\.)*)"|([\w:]+)')


def version():
    with open(f"{TOP}/CMakeLists.txt", encoding="utf-8") as cmake:
        return re.search(r"^project\([a-z_]* VERSION ([0-9.]*)", cmake.read(), re.M).group(1)


def source_text(file, name):
    with open(f"{TOP}/{file}", encoding="latin-1") as source_file:
        source = source_file.read()
    found = re.search(r"(?<![\w:])" + re.escape(name) + r"[\s\[\]]*=(?!=)", source)
    if not found:
        raise LookupError(f"no constant {name} in {file}")
    joined, at = "", found.end()
    while source[at] != ";":
        part = TOKEN.match(source, at)
        word = part and part.group(2)
        if not part or (word and word not in ("BATTOOLS_VERSION", "platform::kAuthorshipNotice")):
            raise LookupError(f"{name} in {file} holds {source[at:at + 30]!r}")
        if part.group(1) is not None:
            joined += part.group(1).encode("latin-1").decode("unicode_escape")
        elif word == "BATTOOLS_VERSION":
            joined += version()
        elif word:
            joined += source_text("platform/authorship.h", "kAuthorshipNotice")
        at = part.end()
    return joined


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[-1].strip())
    try:
        sys.stdout.buffer.write(source_text(*sys.argv[1:]).encode("latin-1"))
    except (LookupError, OSError) as error:
        sys.exit(f"source_text.py: {error}")
