#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays each saved corpus, then fuzzes each
# target for the given number of seconds (0: replay only). New findings fail the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTVR_BUILD_FUZZ=ON -DTVR_BUILD_TESTS=OFF -DTVR_BUILD_BENCH=OFF -DTVR_PAGE=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)"

for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  binary=build/fuzz/bin/fuzz_$target
  [ -x "$binary" ] || { echo "fuzz: no binary for corpus $target" >&2; exit 1; }
  work=$(mktemp -d)
  echo "fuzz: $target: replaying $(ls "$corpus" | wc -l) saved inputs"
  "$binary" -runs=0 "$corpus" 2>"$work/replay.log" || { cat "$work/replay.log"; exit 1; }
  if [ "$seconds" -gt 0 ]; then
    echo "fuzz: $target: fuzzing for ${seconds}s"
    "$binary" -max_total_time="$seconds" -print_final_stats=0 "$work" "$corpus" \
      2>"$work/fuzz.log" || { tail -50 "$work/fuzz.log"; exit 1; }
  fi
  rm -rf "$work"
done
echo "fuzz: every target replayed and fuzzed cleanly"
