#!/usr/bin/env bash
# Screenshot of System > Communication Ports with devices (a fake sysfs and /dev) into
# docs/ under Xvfb and openbox.
# Usage: tests/app/ports_screenshot.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
mkdir -p "$here/docs"
xvfb-run -a -s "-screen 0 1024x700x24" bash -c "
  openbox & wm=\$!
  sleep 1
  QT_QPA_PLATFORM=xcb '$build/tests/app/ports_screenshot' '$here/docs'
  kill \$wm"
