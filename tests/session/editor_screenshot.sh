#!/usr/bin/env bash
# Screenshots of the session editor into docs/, under the real X server of Xvfb with the
# openbox window manager. Usage: tests/session/editor_screenshot.sh [BUILD_DIR] [FONT_DPI]
# With FONT_DPI (say 144) every font is that much larger and the files end in -large.png.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
dpi=${2:-}
suffix=${dpi:+-large}
mkdir -p "$here/docs"
env ${dpi:+QT_FONT_DPI=$dpi} xvfb-run -a -s "-screen 0 1024x700x24" bash -c "
  openbox & wm=\$!
  sleep 1
  QT_QPA_PLATFORM=xcb '$build/tests/session/editor_screenshot' '$here/docs' '$suffix'
  kill \$wm"
