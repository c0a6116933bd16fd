#!/usr/bin/env python3
"""Prints the text screen of a running QEMU, read through its monitor, one row a line without
trailing blanks and without the empty rows at the end.

usage: qemu-screen.py MONITOR_SOCKET
"""
import re
import socket
import sys

PROMPT = b"(qemu) "
COLUMNS, ROWS = 80, 25


def until_prompt(monitor):
    data = b""
    while not data.endswith(PROMPT):
        chunk = monitor.recv(65536)
        if not chunk:
            break
        data += chunk
    return data.decode("latin-1")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    with socket.socket(socket.AF_UNIX) as monitor:
        monitor.settimeout(5)
        monitor.connect(sys.argv[1])
        until_prompt(monitor)
        # The colour text screen: a character and its attribute in each word.
        monitor.sendall(b"xp /%dhx 0xb8000\n" % (COLUMNS * ROWS))
        answer = until_prompt(monitor)
    cells = [int(word, 16) & 0xFF for line in answer.splitlines() if re.match(r"^[0-9a-f]+:", line)
             for word in re.findall(r"0x([0-9a-f]{4})", line.split(":", 1)[1])]
    rows = [bytes(cells[i:i + COLUMNS]).decode("cp437").rstrip() for i in range(0, len(cells), COLUMNS)]
    while rows and not rows[-1]:
        rows.pop()
    print("\n".join(rows))


if __name__ == "__main__":
    main()
