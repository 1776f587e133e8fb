#!/usr/bin/python3
"""Plays the UTF-8 recording beside this script (ls.vt102.bin, made by record.py: ls of UTF-8
names, box drawing, wide CJK text, malformed sequences, a wide character at the margin) through
`telvora --playback ... --emulation VT-102 --utf8 --dump-screen` and compares the 24 rows
with pyte's screen for the same bytes decoded as UTF-8 (wide characters in two cells,
malformed bytes as U+FFFD). Where pyte departs from what xterm and the other terminals of
a UTF-8 desktop show, PINS holds our row with the reason; a pinned row must be what we show
and must still differ from pyte.

Usage: utf8_test.py TELVORA
"""
import os
import subprocess
import sys

import pyte

HERE = os.path.dirname(os.path.abspath(__file__))
ROWS, COLS = 24, 80
ZEROS = "0" * 79
PINS = {
    13: (ZEROS, "a wide character with one column left wraps whole to the next line (xterm); "
                "pyte puts its left half in the last column and drops the right half"),
    14: ("漢字", "the same: the wrapped character starts the next line"),
}


def ours(telvora, path):
    out = subprocess.run([telvora, "--playback", path, "--emulation", "VT-102", "--utf8",
                          "--dump-screen"], check=True, capture_output=True).stdout
    return [r.rstrip(" ") for r in out.decode("utf-8").split("\n")[:ROWS]]


def pyte_rows(data):
    screen = pyte.Screen(COLS, ROWS)
    stream = pyte.ByteStream(screen)
    stream.use_utf8 = True
    stream.feed(data)
    return [line.rstrip(" ") for line in screen.display]


def main():
    path = os.path.join(HERE, "ls.vt102.bin")
    with open(path, "rb") as f:
        data = f.read()
    got = ours(sys.argv[1], path)
    want = pyte_rows(data)
    failures = []
    for r in range(ROWS):
        if r in PINS:
            text, why = PINS[r]
            if got[r] != text:
                failures.append("row %d: got %r, pinned %r (%s)" % (r, got[r], text, why))
            if want[r] == text:
                failures.append("row %d: pyte now agrees; drop the pin" % r)
        elif got[r] != want[r]:
            failures.append("row %d:\n  ours %r\n  pyte %r" % (r, got[r], want[r]))
    # The recording must hold what it is for, or the comparison proves nothing.
    for needed in ("日本語", "😀", "┌──", "漢", "中文字符", "bad:\ufffd|\ufffd\ufffd|\ufffd\ufffd\ufffd|"):
        if not any(needed in row for row in want):
            failures.append("the recording lacks %r" % needed)
    for f in failures:
        print("FAIL", f)
    print("compared %d rows" % ROWS)
    return 1 if failures else 0


sys.exit(main())
