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

# Processor seconds used so far by this script's finished children (user + system), in
# $cpu. `times` must run in this shell, not in a command substitution.
cpu_file=$(mktemp)
trap 'rm -f "$cpu_file"' EXIT
cpu_now() {
  times >"$cpu_file"
  cpu=$(awk 'NR == 2 { split($1, u, /m|s/); split($2, s, /m|s/); print int(u[1] * 60 + u[2] + s[1] * 60 + s[2]) }' "$cpu_file")
}

# stage NAME COMMAND...: runs the command and prints its duration (and the processor time
# it used: on a shared machine the wall time alone says little), also when it fails.
stage() {
  local name=$1 start cpu0 rc=0
  shift
  echo "== $name"
  start=$(date +%s)
  cpu_now
  cpu0=$cpu
  "$@" || rc=$?
  cpu_now
  echo "== $name: $(($(date +%s) - start)) s, cpu $((cpu - cpu0)) s$([ $rc -eq 0 ] || echo ", failed ($rc)")"
  return $rc
}

total_start=$(date +%s)
ctest_args=(--output-on-failure -j 2)

stage "install packages" bash "$here/scripts/install-deps.sh"
# Every library links what its files include (header-only ones build without it).
stage "library links" python3 "$here/scripts/check_links.py"
stage "build" bash "$here/scripts/build.sh" "$here/build"
stage "ctest" ctest --test-dir "$here/build" "${ctest_args[@]}"

stage "asan build" bash "$here/scripts/build.sh" "$here/build-asan"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
stage "asan ctest" ctest --test-dir "$here/build-asan" "${ctest_args[@]}"

# fuzz.sh also times its own build and each target.
stage "fuzz" bash "$here/scripts/fuzz.sh"
echo "== all stages: $(($(date +%s) - total_start)) s"
