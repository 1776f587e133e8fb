#!/usr/bin/python3
"""Plays every recording beside this script (NAME.TERM.bin, made by record.py) through
`telvora --playback ... --dump-screen` (VT-102 for TERM=vt102, Ansi for TERM=ansi) and
compares the 24 rows with pyte's screen for the same bytes. Where the two disagree and the
VT-102 (or the PC's ANSI driver) does as we do, pins.txt holds our row with the reason:
    NAME.TERM ROW "row text" reason...
A pinned row must be what we show, and must still differ from pyte (else the pin is stale).

Usage: programs_test.py TELVORA
"""
import os
import re
import subprocess
import sys

import pyte

HERE = os.path.dirname(os.path.abspath(__file__))
ROWS, COLS = 24, 80


def ours(telvora, path, emulation):
    out = subprocess.run([telvora, "--playback", path, "--emulation", emulation,
                          "--dump-screen"], check=True, capture_output=True).stdout
    rows = out.decode("utf-8").split("\n")[:ROWS]
    return [r.rstrip(" ") for r in rows]


REP = re.compile(rb"([\x20-\x7e\x80-\xff])\x1b\[(\d*)b")


def expand_rep(data):
    """pyte knows no REP (CSI n b, the ansi entry's rep): spell it out for pyte."""
    return REP.sub(lambda m: m.group(1) * (1 + max(1, int(m.group(2) or 1))), data)


def pyte_rows(data, cp437):
    data = expand_rep(data)
    screen = pyte.Screen(COLS, ROWS)
    stream = pyte.ByteStream(screen)
    stream.use_utf8 = False
    stream.feed(data)
    rows = []
    for line in screen.display:
        if cp437:  # the Ansi emulation shows bytes above 127 as the PC's glyphs
            line = "".join(bytes([ord(c)]).decode("cp437") if 127 < ord(c) < 256 else c
                           for c in line)
        rows.append(line.rstrip(" "))
    return rows


def read_pins():
    pins = {}
    with open(os.path.join(HERE, "pins.txt"), encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            name, row, rest = line.split(" ", 2)
            end = rest.rindex('"')
            pins[(name, int(row))] = (rest[1:end], rest[end + 1:].strip(), n)
    return pins


def main():
    telvora = sys.argv[1]
    pins = read_pins()
    used = set()
    failures = []
    names = sorted(f[:-4] for f in os.listdir(HERE) if f.endswith(".bin"))
    if not names:
        failures.append("no recordings found")
    for name in names:
        term = name.split(".")[1]
        path = os.path.join(HERE, name + ".bin")
        with open(path, "rb") as f:
            data = f.read()
        got = ours(telvora, path, "VT-102" if term == "vt102" else "Ansi")
        want = pyte_rows(data, term == "ansi")
        for r in range(ROWS):
            pin = pins.get((name, r))
            if pin:
                used.add((name, r))
                text, why, line = pin
                if not why:
                    failures.append("pins.txt:%d: no reason given" % line)
                if got[r] != text:
                    failures.append("%s row %d: got %r, pinned %r (%s)" % (name, r, got[r], text, why))
                if want[r] == text:
                    failures.append("pins.txt:%d: pyte now agrees; drop the pin" % line)
            elif got[r] != want[r]:
                failures.append("%s row %d:\n  ours %r\n  pyte %r" % (name, r, got[r], want[r]))
        print("%s: compared %d rows" % (name, ROWS))
    for key in pins:
        if key not in used:
            failures.append("pin for a recording that is missing: %s row %d" % key)
    for f in failures:
        print("FAIL", f)
    return 1 if failures else 0


sys.exit(main())
