#!/usr/bin/env bash
# Builds and runs every test twice: an optimised build, then an AddressSanitizer and
# UndefinedBehaviorSanitizer build. Then replays the fuzz corpora and fuzzes each target
# for a bounded time (TVR_FUZZ_SECONDS, default 30 per target; 0 replays only).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

echo "== optimised build =="
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVR_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== sanitizer build =="
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTVR_WERROR=ON \
  -DTVR_SANITIZE=ON -DTVR_BUILD_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== fuzz targets =="
tools/fuzz.sh "${TVR_FUZZ_SECONDS:-30}"
