#!/usr/bin/env bash
# A coloured flood shown by telvora's main window and by alacritty, side by side on one
# X server of its own (Xvfb): the same file, an 80x25 screen, one after the other, each
# timed from start to the last byte shown. Prints both times and the ratio.
# Usage: bench/flood_vs_alacritty.sh BUILD_DIR [MEGABYTES] [RUNS]
set -euo pipefail
build=${1:?usage: flood_vs_alacritty.sh BUILD_DIR [MEGABYTES] [RUNS]}
mb=${2:-30}
runs=${3:-3}
bench=$build/bench/display_flood_bench
for tool in Xvfb openbox alacritty /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -x "$bench" ] || { echo "missing: $bench (build the bench target)" >&2; exit 2; }

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
file=$work/flood.ans

# Every word in another of the 16 colours, as ls --color or a compiler's output would be.
/usr/bin/python3 - "$file" "$mb" <<'EOF'
import sys
path, mb = sys.argv[1], int(sys.argv[2])
words = "the quick brown fox jumps over the lazy dog".split()
with open(path, "wb") as out:
    n = 0
    written = 0
    while written < mb << 20:
        parts = [f"\x1b[{30 + (n + i) % 8};{1 if (n + i) % 3 == 0 else 22}m{w}"
                 for i, w in enumerate(words)]
        line = (f"\x1b[0mline {n}: " + " ".join(parts) + "\x1b[0m\r\n").encode()
        out.write(line)
        written += len(line)
        n += 1
    out.write(b"the end of the flood")
EOF

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &

now() { date +%s.%N; }
# alacritty's own start and end (window, GL context) are not part of showing the flood:
# timed with an empty command and taken off; telvora's clock starts at Start.
alacritty_run() {
  alacritty -o window.dimensions.columns=80 -o window.dimensions.lines=25 -e sh -c "$1" \
    >/dev/null 2>&1
}
start=$(now)
alacritty_run true
overhead=$(echo "$(now) - $start" | bc)
best_ours=
best_theirs=
for run in $(seq "$runs"); do
  line=$(QT_QPA_PLATFORM=xcb "$bench" --file "$file" | tail -1)
  ours=$(sed -n 's/.* in \([0-9.]*\) s .*/\1/p' <<<"$line")
  [ -n "$ours" ] && [[ $line != *"NOT all"* ]] || { echo "telvora run failed: $line" >&2; exit 1; }
  start=$(now)
  alacritty_run "cat '$file'"
  theirs=$(echo "$(now) - $start - $overhead" | bc)
  printf 'run %d: telvora %.2f s, alacritty %.2f s\n' "$run" "$ours" "$theirs"
  if [ -z "$best_theirs" ] || (( $(echo "$theirs < $best_theirs" | bc) )); then best_theirs=$theirs; fi
  if [ -z "$best_ours" ] || (( $(echo "$ours < $best_ours" | bc) )); then best_ours=$ours; fi
done
# The floor for both: the same file through a pty to a reader that shows nothing.
pty_alone=$(/usr/bin/python3 - "$file" <<'EOF'
import os, pty, subprocess, sys, time, tty
path = sys.argv[1]
size = os.path.getsize(path)
master, slave = pty.openpty()
tty.setraw(slave)
start = time.time()
subprocess.Popen(["cat", path], stdout=slave)
os.close(slave)
got = 0
while got < size:
    try:
        data = os.read(master, 1 << 16)
    except OSError:
        break
    if not data:
        break
    got += len(data)
print("%.2f" % (time.time() - start))
EOF
)
echo "the file through a pty to a reader that shows nothing: $pty_alone s"
printf 'coloured flood %d MB, best of %d: telvora %.2f s, alacritty %.2f s: telvora %.2fx faster\n' \
  "$mb" "$runs" "$best_ours" "$best_theirs" "$(echo "$best_theirs / $best_ours" | bc -l)"
