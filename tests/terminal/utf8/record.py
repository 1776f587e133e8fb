#!/usr/bin/env python3
"""Records, on a pseudo terminal of 24 x 80 with TERM=vt102 and a UTF-8 locale, `ls` of a
directory of UTF-8 names (accents, CJK, emoji, a malformed name), a box drawn with the
box-drawing characters, a line of wide CJK characters, malformed sequences (truncated,
overlong, a surrogate, beyond U+10FFFF) and a wide character at the right margin, into
ls.vt102.bin beside this script, for utf8_test.py.

Usage: /usr/bin/python3 tests/terminal/utf8/record.py  (rewrites the fixture)
"""
import os
import pty
import select
import struct
import fcntl
import tempfile
import termios

HERE = os.path.dirname(os.path.abspath(__file__))
NAMES = ["café.txt", "naïve", "Ünïcödé-Ördner", "日本語のファイル", "中文目录", "한국어",
         "emoji-😀-🚀", "plain", "Ελληνικά", "кириллица", "ｆｕｌｌｗｉｄｔｈ"]
BOX = ("printf '┌──────┬──────┐\\n│ name │ size │\\n├──────┼──────┤\\n"
       "│ 日本 │  12K │\\n└──────┴──────┘\\n'")
WIDE = "printf '中文字符：全角の文字列、한국어 텍스트。\\n'"
BAD = ("printf 'bad:\\342\\202|\\300\\257|\\355\\240\\200|\\364\\220\\200\\200|"
       "\\360\\237\\230|end\\n'")


def main():
    with tempfile.TemporaryDirectory() as d:
        for n in NAMES:
            open(os.path.join(d, n), "w").close()
        open(os.path.join(d.encode(), b"bad-\xff\xfe-name"), "w").close()
        # The last line puts a wide character at the right margin: it must wrap whole.
        script = ("cd %s && ls -C --color=always && ls -1 | head -3 && %s && %s && %s && "
                  "printf '%%079d漢字\\n' 0" % (d, BOX, WIDE, BAD))
        pid, fd = pty.fork()
        if pid == 0:
            os.environ.update({"TERM": "vt102", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
            os.execvp("bash", ["bash", "--norc", "--noprofile", "-c", script])
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        out = b""
        while True:
            r, _, _ = select.select([fd], [], [], 10)
            if not r:
                break
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
        os.waitpid(pid, 0)
    with open(os.path.join(HERE, "ls.vt102.bin"), "wb") as f:
        f.write(out)


main()
