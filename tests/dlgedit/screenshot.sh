#!/usr/bin/env bash
# Screenshots of tvdlged under Xvfb with openbox into docs/: the editor and its test dialog
# grabbed by Qt, and the whole virtual screen (editor and position window) captured with
# ImageMagick's import.
# Usage: tests/dlgedit/screenshot.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
mkdir -p "$here/docs"
xvfb-run -a -s "-screen 0 1000x640x24" bash -c "
  openbox & sleep 1
  QT_QPA_PLATFORM=xcb '$build/tests/dlgedit/tvdlged_screenshot' '$here/docs' --hold &
  sleep 4
  import -window root '$here/docs/tvdlged.png'
  wait \$!"
