#!/usr/bin/env bash
# Screenshot of a Vidtex screen with an RLE picture under Xvfb and openbox into docs/:
# the terminal preview plays tests/terminal/data/vidtex_weather.vt (coloured text, a
# 256 x 192 picture) and the whole virtual screen is captured with xwd.
# Usage: tests/terminal/vidtex_screenshot.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
mkdir -p "$here/docs"
xvfb-run -a -s "-screen 0 1140x540x24" bash -c "
  openbox >/dev/null 2>&1 &
  sleep 1
  QT_QPA_PLATFORM=xcb '$build/src/terminal/ui/telvora-terminal-preview' --emulation Vidtex \
    --playback '$here/tests/terminal/data/vidtex_weather.vt' --quit-after 6000 --at 300,20 &
  sleep 4
  xwd -root | convert xwd:- '$here/docs/terminal-vidtex-picture.png'
  wait"
