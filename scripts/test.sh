#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a normal build, once
# under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets briefly.
# Every stage prints how long it took. A test counts on its first run: tests that depend
# on the machine's speed wait on conditions, so a failure is a fault, never bad luck.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

# A script that lost its run bit would make the README's commands fail for a user:
# say so here instead of going round it.
for s in "$here"/scripts/*.sh "$here/.ci/run"; do
  if [ ! -x "$s" ]; then
    echo "not executable: ${s#"$here"/}" >&2
    exit 1
  fi
done

# stage NAME COMMAND...: runs the command and prints its duration, also when it fails.
stage() {
  local name=$1 start rc=0
  shift
  echo "== $name"
  start=$(date +%s)
  "$@" || rc=$?
  echo "== $name: $(($(date +%s) - start)) s$([ $rc -eq 0 ] || echo ", failed ($rc)")"
  return $rc
}

total_start=$(date +%s)
ctest_args=(--output-on-failure -j 2)

stage "install packages" bash "$here/scripts/install-deps.sh"
stage "build" bash "$here/scripts/build.sh" "$here/build"
stage "ctest" ctest --test-dir "$here/build" "${ctest_args[@]}"

stage "asan build" bash "$here/scripts/build.sh" "$here/build-asan"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage "asan ctest" ctest --test-dir "$here/build-asan" "${ctest_args[@]}"

# fuzz.sh times its own build and each target.
bash "$here/scripts/fuzz.sh"
echo "== all stages: $(($(date +%s) - total_start)) s"
