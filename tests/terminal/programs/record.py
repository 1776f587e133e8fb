#!/usr/bin/env python3
"""Records what full-screen programs write on a pseudo terminal of 24 x 80, with
TERM=vt102 and TERM=ansi, driving them by keys: each key waits until the program has been
quiet for a moment. The recording stops before the program is told to quit, so the bytes
end on the screen worth comparing; the program is then killed. Each recording goes to
NAME.TERM.bin beside this script, for programs_test.py.

Usage: /usr/bin/python3 tests/terminal/programs/record.py [NAME...]  (rewrites the fixtures)
"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EX = "/usr/libexec/ncurses-examples/"
LEFT = {"vt102": b"\x1bOD", "ansi": b"\x1b[D"}
BASH = ["bash", "--norc", "--noprofile", "-i"]


def bash_keys(term):
    left = LEFT[term]
    # A line typed, the cursor moved left into it, a character deleted and two inserted.
    return [b"echo hello wide world", left * 6, b"\x7f", b"XY", left * 3, b"\x7f\x7f", b"Z"]


def programs(term):
    text = os.path.join(HERE, "record.py")
    return {
        "bash": (BASH, bash_keys(term)),
        "vim": (["vim", "-u", "NONE", "-N", "-i", "NONE", text],
                [b"20G", b"dd", b"O", b"an inserted line\x1b", b"5j", b"3x", b":set nu\r"]),
        "less": (["less", text], [b" ", b"/quiet\r"]),
        "top": (["top", "-b" if False else "-d", "60", "-n", "1"], []),
        # Meters and the process list, then the sort menu beside it.
        "htop": (["htop", "-d", "600"], [b">"]),
        "dialog": (["dialog", "--menu", "Pick one of these", "15", "50", "6",
                    "1", "first entry", "2", "second entry", "3", "third entry"], [b"\x1b[B"]),
        "insdelln": ([EX + "insdelln"], [b"q" if False else b" "]),
        "lrtest": ([EX + "lrtest"], []),
    }


def spawn(argv, term):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update({"TERM": term, "LANG": "C", "LC_ALL": "C", "PS1": "$ ",
                           "HOME": "/tmp", "LINES": "24", "COLUMNS": "80"})
        os.environ.pop("TERMCAP", None)
        os.execvp(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    return pid, fd


def drain(fd, quiet=0.6, limit=10.0):
    out = b""
    end = time.time() + limit
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        out += data
        if b"\x1b[c" in data or b"\x1b[0c" in data:
            os.write(fd, b"\x1b[?6c")
        if b"\x1b[6n" in data:
            os.write(fd, b"\x1b[24;80R")
    return out


def record(name, term):
    argv, keys = programs(term)[name]
    pid, fd = spawn(argv, term)
    time.sleep(0.3)
    out = drain(fd, quiet=1.0)
    for k in keys:
        os.write(fd, k)
        out += drain(fd)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)
    path = os.path.join(HERE, "%s.%s.bin" % (name, term))
    with open(path, "wb") as f:
        f.write(out)
    print("%s.%s: %d bytes" % (name, term, len(out)))


names = sys.argv[1:] or list(programs("vt102"))
for term in ("vt102", "ansi"):
    for n in names:
        record(n, term)
