#!/usr/bin/env bash
# Builds the two packages of Tovrandi into dist/: tovrandi_VERSION_amd64.deb from the Linux build
# (build/release) and tovrandi-VERSION-win64.zip from the Windows build (build/windows), each
# made by CPack from what `cmake --install` installs (packaging/CMakeLists.txt says what goes
# where). VERSION is the project's version in CMakeLists.txt. The build folders are configured
# as tools/test.sh configures them, so the packages reuse the builds that the tests made.
#
# Needs what tools/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVR_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs" --target tvrhost Tovrandi tvr_documents
cmake -S . -B build/windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVR_WERROR=ON -DTVR_BUILD_BENCH=OFF >/dev/null
cmake --build build/windows -j "$jobs" --target tvrhost Tovrandi

mkdir -p dist
for build in build/release build/windows; do
  # CPack stages the install in the folder it writes to: that is the build's, not dist/.
  rm -rf "$build/packages"
  (cd "$build" && cpack -B "$PWD/packages" >/dev/null)
  made=$(find "$build/packages" -maxdepth 1 -name 'tovrandi*' \( -name '*.deb' -o -name '*.zip' \))
  [ -n "$made" ] || { echo "package.sh: CPack made no package in $build" >&2; exit 1; }
  cp "$made" dist/
  echo "package.sh: dist/$(basename "$made") ($(stat -c %s "$made") bytes)"
done
