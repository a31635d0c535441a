#!/usr/bin/env bash
# Cross-builds the Windows x64 target (Tovrandi.arx, the stand-in host DLL, tvrhost.exe and the
# test programs) with MinGW-w64 into build/windows and runs its tests under Wine.
#
# Wine runs in a prefix of its own under build/ (never the user's ~/.wine), quietly. Every
# program links its C++ runtime statically, so Wine needs no MinGW DLLs on its path; the
# stand-in host's DLL is found beside the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The first start creates the prefix; done once here, before builds and tests start Wine in
# parallel.
mkdir -p build
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== creating the Wine prefix $WINEPREFIX =="
  wineboot --init >/dev/null 2>&1 || true
  wineserver --wait
fi

cmake -S . -B build/windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVR_WERROR=ON -DTVR_BUILD_BENCH=OFF >/dev/null
cmake --build build/windows -j "$jobs"
ctest --test-dir build/windows --output-on-failure -j "$jobs"
