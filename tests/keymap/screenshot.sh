#!/usr/bin/env bash
# Screenshots of tvkeymap under Xvfb into docs/: the keyboard dialog grabbed by Qt, and
# the whole virtual screen captured with ImageMagick's import.
# Usage: tests/keymap/screenshot.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
mkdir -p "$here/docs"
xvfb-run -a -s "-screen 0 1100x560x24" bash -c "
  QT_QPA_PLATFORM=xcb '$build/tests/keymap/tvkeymap_screenshot' '$here/docs/tvkeymap-keyboard.png' --hold &
  sleep 3
  import -window root '$here/docs/tvkeymap.png'
  wait"
