#!/usr/bin/env bash
# Screenshots of dialling with the built-in modem into docs/ (the main window on line, the
# Phone session's directory) under Xvfb and openbox.
# Usage: tests/app/modem_screenshot.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
mkdir -p "$here/docs"
xvfb-run -a -s "-screen 0 1024x700x24" bash -c "
  openbox & wm=\$!
  sleep 1
  QT_QPA_PLATFORM=xcb '$build/tests/app/modem_screenshot' '$here/docs'
  kill \$wm"
