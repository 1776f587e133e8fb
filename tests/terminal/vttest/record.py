#!/usr/bin/env python3
"""Records what vttest writes for its menus 1 to 3 and 8 (cursor movements, screen features,
character sets, VT-102 insert and delete) on a pseudo terminal of 24 x 80, driving it by
its keys: the menu number,
then RETURN at every "Push <RETURN>" until the main menu is back. vttest's terminal
identification request is answered as a VT-102 does. Each screen's bytes go to
menuN/NN.bin (00.bin: from start-up to the main menu), for vterm_diff_test.cpp.

Usage: tests/terminal/vttest/record.py [MENU...]  (run from anywhere; rewrites the fixtures)
"""
import os
import pty
import select
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MAIN_PROMPT = b"Enter choice number (0 - 12): "
SCREEN_PROMPTS = (b"Push <RETURN>", MAIN_PROMPT)


def start():
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "vt102"
        os.execvp("vttest", ["vttest", "24x80.80"])
    return pid, fd


def read_screen(fd, limit=20.0):
    """Bytes up to the next prompt; answers identification requests on the way."""
    out = b""
    end = time.time() + limit
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        out += data
        if out.endswith(b"\x1b[0c") or out.endswith(b"\x1b[c"):
            os.write(fd, b"\x1b[?6c")
        if out.rstrip(b" ").endswith(tuple(p.rstrip(b" ") for p in SCREEN_PROMPTS)):
            return out
    sys.exit("vttest stopped answering; got: %r" % out[-200:])


def record(menu):
    pid, fd = start()
    screens = [read_screen(fd)]
    os.write(fd, b"%d\r" % menu)
    while True:
        screen = read_screen(fd)
        screens.append(screen)
        if screen.rstrip(b" ").endswith(MAIN_PROMPT.rstrip(b" ")):
            break
        os.write(fd, b"\r")
    os.write(fd, b"0\r")
    os.waitpid(pid, 0)
    folder = os.path.join(HERE, "menu%d" % menu)
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        os.remove(os.path.join(folder, old))
    for n, screen in enumerate(screens):
        with open(os.path.join(folder, "%02d.bin" % n), "wb") as f:
            f.write(screen)
    print("menu %d: %d screens" % (menu, len(screens)))


for m in [int(a) for a in sys.argv[1:]] or (1, 2, 3, 8):
    record(m)
