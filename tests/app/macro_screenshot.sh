#!/usr/bin/env bash
# Screenshots of the Macro menu's windows into docs/: the compiled and source file
# dialogs, the end of a recording and the debugger mid-run, under Xvfb and openbox.
# Usage: tests/app/macro_screenshot.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$here/docs" "$home/.config"
env HOME=$home XDG_CONFIG_HOME=$home/.config TELVORA_CONFIG= \
  xvfb-run -a -s "-screen 0 1024x700x24" bash -c "
  openbox & wm=\$!
  sleep 1
  QT_QPA_PLATFORM=xcb '$build/tests/app/macro_menu_screenshot' '$here/docs'
  kill \$wm"
