#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# README.md and .ci/run both call this script, so the list lives here only.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format ccache
  # libraries
  qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev
  # fonts: a monospace face that covers CP437 and the line-drawing glyphs
  fonts-dejavu-core
  # real peers and references for the tests and benchmarks
  lrzsz ckermit gkermit vttest lua5.4 python3
  # other terminals and renderers to compare screens with; a telnet server on loopback
  python3-pyte ansilove inetutils-telnetd alacritty
  # printing: PDF text read back, a private CUPS server with a PDF queue
  poppler-utils cups cups-client printer-driver-cups-pdf
  # a private session bus for the automation tests (dbus-run-session), busctl and gdbus
  dbus dbus-daemon systemd libglib2.0-bin
  # screenshots and headless display
  xvfb xauth x11-apps x11-utils imagemagick openbox bc
  # the key-to-screen latency benchmark: XTest, and xterm to compare with
  libxtst-dev xterm
  # installing: manual pages, desktop-entry and AppStream validators, MIME database
  help2man desktop-file-utils appstream shared-mime-info file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
