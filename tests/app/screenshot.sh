#!/usr/bin/env bash
# Screenshots of the first start into docs/, as a new user meets it: an empty home, the
# real X server of Xvfb and the openbox window manager (frames, focus, activation).
# Usage: tests/app/screenshot.sh [BUILD_DIR] [FONT_DPI]
# With FONT_DPI (say 144) every font is that much larger, as a desktop's font setting
# makes them, and the files are named *-large.png.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
dpi=${2:-}
suffix=${dpi:+-large}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$here/docs" "$home/.config"
env HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  TELVORA_CONFIG= ${dpi:+QT_FONT_DPI=$dpi} xvfb-run -a -s "-screen 0 1024x700x24" bash -c "
  openbox & wm=\$!
  sleep 1
  QT_QPA_PLATFORM=xcb '$build/tests/app/first_run_screenshot' '$here/docs' '$here/examples' '$suffix'
  kill \$wm"
