#!/usr/bin/env bash
# Builds the Debian package and installs it with apt (which pulls in its dependencies):
# telvora and its tools in /usr/bin, with desktop entries, icon, MIME types, manual pages.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$here/build"
(cd "$here/build" && rm -f telvora_*.deb && cpack -G DEB >/dev/null)
SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y "$(ls "$here"/build/telvora_*.deb)"
