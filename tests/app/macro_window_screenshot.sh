#!/usr/bin/env bash
# Screenshots of a macro dialog with every kind of control and of a user window with a
# picture and buttons into docs/, under Xvfb and openbox.
# Usage: tests/app/macro_window_screenshot.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$here/docs"
env HOME=$home XDG_CONFIG_HOME=$home/.config TELVORA_CONFIG= \
  xvfb-run -a -s "-screen 0 1024x700x24" bash -c "
  openbox & wm=\$!
  sleep 1
  QT_QPA_PLATFORM=xcb '$build/tests/app/macro_window_screenshot' '$here/docs' \
    '$here/tests/fuzz-corpus/fuzz_macro_wmf'
  kill \$wm"
