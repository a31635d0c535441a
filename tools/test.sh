#!/usr/bin/env bash
# Builds and runs every test twice: an optimised build, then an AddressSanitizer and
# UndefinedBehaviorSanitizer build. clang-tidy checks the C++ as the optimised build compiles it. Then the code behind the scanning seams once more, built with
# the portable scanners (TVR_SIMD=OFF): the MTEXT, number and DXF tests and the replay of the
# MTEXT and DXF fuzz corpora, under the sanitizers. Then replays the fuzz corpora and fuzzes each
# target for a bounded time (TVR_FUZZ_SECONDS, default 30 per target; 0 replays only). Then the
# Windows x64 build with its tests under Wine (tools/test-windows.sh). Last, the packages made
# from those two builds (tools/package.sh), each unpacked and run as a user would.
#
# Every stage runs even when an earlier one failed, so one run shows every failure; the script
# names the stages that failed and ends non-zero if any did.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
failed=()

stage() {
  local name=$1
  shift
  echo "== $name =="
  local start=$SECONDS
  if "$@"; then
    echo "== $name: passed in $((SECONDS - start))s =="
  else
    echo "== $name: FAILED after $((SECONDS - start))s ==" >&2
    failed+=("$name")
  fi
}

optimised() {
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVR_WERROR=ON >/dev/null &&
    cmake --build build/release -j "$jobs" &&
    ctest --test-dir build/release --output-on-failure -j "$jobs"
}

sanitized() {
  cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTVR_WERROR=ON \
    -DTVR_SANITIZE=ON -DTVR_BUILD_BENCH=OFF >/dev/null &&
    cmake --build build/sanitize -j "$jobs" &&
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
}

packages() {
  local status=0
  tools/package.sh || return 1
  tests/package/check_deb.sh || status=1
  tests/package/check_zip.sh || status=1
  return $status
}

# One clang build with the fuzzers' instrumentation serves both the tests and the corpus replay.
portable() {
  CC=clang CXX=clang++ cmake -S . -B build/portable -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTVR_WERROR=ON -DTVR_SIMD=OFF -DTVR_BUILD_FUZZ=ON -DTVR_BUILD_BENCH=OFF >/dev/null &&
    cmake --build build/portable -j "$jobs" \
      --target mtext_test number_test dxf_test fuzz_mtext fuzz_dxf &&
    for test in mtext_test number_test dxf_test; do
      ASAN_OPTIONS=detect_leaks=1 build/portable/bin/$test --gtest_brief=1 || return 1
    done &&
    for target in mtext dxf; do
      echo "portable: $target: replaying $(ls "fuzz/corpus/$target" | wc -l) saved inputs"
      build/portable/bin/fuzz_$target -runs=0 "fuzz/corpus/$target/" >build/portable/replay.log 2>&1 ||
        { cat build/portable/replay.log; return 1; }
    done
}

stage "optimised build and tests" optimised
stage "clang-tidy" tools/tidy.sh build/release
stage "sanitizer build and tests" sanitized
stage "portable scanners (TVR_SIMD=OFF): MTEXT, number and DXF tests, corpus replay" portable
stage "fuzz targets" tools/fuzz.sh "${TVR_FUZZ_SECONDS:-30}"
stage "Windows build and tests under Wine" tools/test-windows.sh
stage "packages: the .deb and the Windows zip, unpacked and run" packages

if ((${#failed[@]})); then
  echo "test.sh: failed stages: $(IFS=,; echo "${failed[*]}" | sed 's/,/, /g')" >&2
  exit 1
fi
echo "test.sh: every stage passed"
