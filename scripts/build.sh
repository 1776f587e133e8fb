#!/usr/bin/env bash
# Configures and builds one tree. Usage: scripts/build.sh [BUILD_DIR] [extra cmake args...]
# BUILD_DIR defaults to build/. A directory whose name contains "asan" builds with the
# address and undefined-behaviour sanitizers.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build}
shift || true
# Relative paths in ccache's hashes, so every clone below the same parent shares objects.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$here")}
# Objects carry debug information (-g), for which ccache by default also hashes the build
# directory: a fresh clone would then miss every object. The cost is a build directory in
# the debug information that may name the clone that made the object first.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
args=(-G Ninja -S "$here" -B "$dir")
case "$(basename "$dir")" in
  *asan*) args+=(-DTELVORA_SANITIZE=ON -DTELVORA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug) ;;
esac
cmake "${args[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
