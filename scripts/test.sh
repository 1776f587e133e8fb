#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build, once
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets briefly.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"

echo "== build and test"
bash "$here/scripts/build.sh" "$here/build"
# Real peers (lrzsz, kermit) answer by their own clocks; on a loaded machine one of their
# time-outs can end a run, so a failed test gets one more run before it counts.
ctest_args=(--output-on-failure -j 2 --repeat until-pass:2)
(cd "$here/build" && ctest "${ctest_args[@]}")

echo "== build and test under ASan and UBSan"
bash "$here/scripts/build.sh" "$here/build-asan"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$here/build-asan" && ctest "${ctest_args[@]}")

if [ -x "$here/scripts/fuzz.sh" ]; then
  echo "== fuzz targets"
  bash "$here/scripts/fuzz.sh"
fi
