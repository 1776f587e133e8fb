#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (under ASan and UBSan) and runs each one for a
# short fixed time; any crash fails. Targets are executables named fuzz_* (TELVORA_FUZZ=ON).
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-${TELVORA_FUZZ_SECONDS:-20}}
dir=$here/build-fuzz
CC=clang CXX=clang++ cmake -G Ninja -S "$here" -B "$dir" -DTELVORA_FUZZ=ON -DTELVORA_UI=OFF \
  -DTELVORA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
mapfile -t names < <(ninja -C "$dir" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
if [ ${#names[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
cmake --build "$dir" -j "$(nproc)" --target "${names[@]}" >/dev/null
for n in "${names[@]}"; do
  t=$(find "$dir" -type f -name "$n" -perm -u+x | head -n 1)
  echo "fuzzing $(basename "$t") for ${secs}s"
  corpus=$(mktemp -d)
  # Hand-written seeds, when the target has some.
  if [ -d "$here/tests/fuzz-corpus/$n" ]; then cp "$here/tests/fuzz-corpus/$n"/* "$corpus"/; fi
  "$t" -max_total_time="$secs" -max_len=4096 -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
  rm -rf "$corpus"
done
