#!/usr/bin/env bash
# Cross-builds the Windows x64 target (Tovrandi.arx, the stand-in host DLL, tvrhost.exe and the
# test programs) with MinGW-w64 into build/windows and runs its tests under Wine.
#
# Wine runs through build/windows/wine_run.sh (see cmake/wine.cmake): in the prefix
# build/windows/wine, never the user's ~/.wine, quietly, with the MinGW runtime on its path.
# The stand-in host's DLL is found beside the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Nothing the tests started outlives the stage: a console host that a test's console child left
# behind keeps the prefix's wineserver, and so Wine's processes, alive.
trap 'WINEPREFIX="$PWD/build/windows/wine" wineserver -k 2>/dev/null || true' EXIT

# The Linux tvrhost, whose demo output the Windows build's must equal: build/release, configured
# as tools/test.sh configures it.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVR_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs" --target tvrhost Tovrandi

cmake -S . -B build/windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVR_WERROR=ON -DTVR_BUILD_BENCH=OFF >/dev/null
cmake --build build/windows -j "$jobs"
# A Wine process now and then ends at start, before the program prints a line (seen once in
# several hundred starts); a test that fails is run once more, so only a failure that repeats
# fails the stage.
ctest --test-dir build/windows --output-on-failure -j "$jobs" --repeat until-pass:2
# ctest names the skipped tests; their reasons are in the programs' output.
grep -h -A1 ': Skipped$' build/windows/Testing/Temporary/LastTest.log | grep -v -e '^--$' || true
