#!/usr/bin/env bash
# Screenshots of the Capture File and Printer Setup dialogs and of a printed page into
# docs/, under Xvfb and openbox. Usage: tests/app/print_screenshot.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
pdf=$(mktemp --suffix=.pdf)
trap 'rm -f "$pdf"' EXIT
xvfb-run -a -s "-screen 0 1024x700x24" bash -c "
  openbox & wm=\$!
  sleep 1
  QT_QPA_PLATFORM=xcb '$build/tests/app/print_screenshot' '$here/docs' '$pdf'
  kill \$wm"
pdftoppm -png -r 50 -f 1 -l 1 -singlefile "$pdf" "$here/docs/printed-page"
