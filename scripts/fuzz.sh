#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (under ASan and UBSan) and runs each one for a
# short fixed time, starting from its seed corpus in tests/fuzz-corpus/<target>/; any
# crash fails, and its whole report stays in the log. Targets are executables named
# fuzz_* (TELVORA_FUZZ=ON). A crashing input is kept in build-fuzz/artifacts/.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-${TELVORA_FUZZ_SECONDS:-10}}
dir=$here/build-fuzz
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$here")}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1} # as in build.sh: clones share objects

start=$(date +%s)
echo "== fuzz build"
CC=clang CXX=clang++ cmake -G Ninja -S "$here" -B "$dir" -DTELVORA_FUZZ=ON -DTELVORA_UI=OFF \
  -DTELVORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
mapfile -t names < <(ninja -C "$dir" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzz targets" >&2
  exit 1
fi
build_log=$dir/build.log
if ! cmake --build "$dir" -j "$(nproc)" --target "${names[@]}" >"$build_log" 2>&1; then
  cat "$build_log"
  exit 1
fi
echo "== fuzz build: $(($(date +%s) - start)) s"

mkdir -p "$dir/artifacts"
failed=0
for n in "${names[@]}"; do
  t=$(find "$dir" -type f -name "$n" -perm -u+x | head -n 1)
  seeds=$here/tests/fuzz-corpus/$n
  if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
    echo "no seed corpus for $n in tests/fuzz-corpus/$n" >&2
    failed=1
    continue
  fi
  echo "== fuzz $n for ${secs}s"
  start=$(date +%s)
  work=$(mktemp -d)
  log=$(mktemp)
  rc=0
  # New inputs go to the scratch corpus; the seeds in the repository stay as they are.
  "$t" -max_total_time="$secs" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$n-" "$work" "$seeds" >"$log" 2>&1 || rc=$?
  if [ $rc -ne 0 ]; then
    cat "$log"
    failed=1
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added):' "$log" || tail -n 3 "$log"
  fi
  rm -rf "$work" "$log"
  echo "== fuzz $n: $(($(date +%s) - start)) s$([ $rc -eq 0 ] || echo ", failed ($rc)")"
done
exit $failed
