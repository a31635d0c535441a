#!/usr/bin/env bash
# Checks the Windows zip that tools/package.sh wrote, as a user gets it:
#   - it holds tvrhost.exe, Tovrandi.arx, the stand-in DLL, the page, the examples, the README
#     and the licences, and its programs import nothing but Windows' own DLLs and the stand-in's;
#   - unpacked into a folder whose name has a space and Chinese characters, it runs there under
#     Wine with nothing installed (no MinGW runtime on Wine's path, unlike the build's tests):
#     the demo writes the transcript, messages and drawing that the Linux build's tvrhost
#     writes, byte for byte; --version prints the project's version; and the page's acceptance
#     (tests/tvrhost/browser_test.mjs: two labels picked by clicking, the copy dragged, placed
#     and saved, as ezdxf reads it) passes against it, in Linux's chromium.
#   check_zip.sh [WINDOWS_BUILD_DIR [LINUX_BUILD_DIR]]   (default build/windows, build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."
windows=${1:-build/windows}
linux=${2:-build/release}
source tests/package/package_checks.sh
version=$(version_of "$windows")
zip=$PWD/dist/tovrandi-${version}-win64.zip
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The Linux runs keep their crash journals in here, not in the user's state folder.
export XDG_STATE_HOME="$scratch/state"
echo "== $zip: $(stat -c %s "$zip") bytes"
python3 -c '
import sys, zipfile
for entry in zipfile.ZipFile(sys.argv[1]).infolist():
    if not entry.is_dir():
        print(f"   {entry.file_size:9d} {entry.filename}")' "$zip"
folder="$scratch/道路 图纸"
mkdir -p "$folder"
(cd "$folder" && cmake -E tar xf "$zip")
app="$folder/tovrandi-$version-win64"
for file in tvrhost.exe Tovrandi.arx libtvr_standin.dll web/index.html web/page.js web/cjk.ttf \
  examples/road_plan.dxf examples/demo.tvr README.md LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  [ -f "$app/$file" ] || fail "the zip has no $file"
done
# Wine in the Windows build's prefix, quietly, with a UTF-8 locale for the Chinese path (as
# cmake/wine_run.sh.in explains); but with an empty path, so that only the zip's DLLs are found.
export WINEPREFIX=$PWD/$windows/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' WINEPATH=
export LC_ALL=C.UTF-8
[ -f "$WINEPREFIX/system.reg" ] || { wineboot --init >/dev/null 2>&1; wineserver --wait; }
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
# Each DLL that a program imports is the zip's own or one that Windows has itself (one in Wine's
# system folder): none of the MinGW runtime, nothing to install.
system32="$WINEPREFIX/drive_c/windows/system32"
for program in tvrhost.exe Tovrandi.arx libtvr_standin.dll; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$app/$program" | awk '/DLL Name:/ {print $3}'); do
    [ -n "$(find "$app" "$system32" -maxdepth 1 -iname "$dll")" ] ||
      fail "$program needs $dll, which neither the zip nor Windows has"
  done
done

echo "== the demo, run by tvrhost.exe from the unpacked folder under Wine and by Linux's tvrhost"
run_demo "$app/examples" "$folder/演示 demo" wine "$app/tvrhost.exe" ||
  fail "tvrhost.exe's demo failed: $(cat "$folder/演示 demo/errors")"
run_demo "$app/examples" "$scratch/linux" "$PWD/$linux/bin/tvrhost" ||
  fail "the Linux build's demo failed"
same_demo "$scratch/linux" "$folder/演示 demo" "tvrhost.exe"

echo "== tvrhost.exe --version"
said=$(wine "$app/tvrhost.exe" --version)
echo "   $said"
[ "$said" = "tvrhost $version (Tovrandi host stand-in)" ] || fail "--version does not say $version"

echo "== the page's acceptance against tvrhost.exe --serve from the unpacked folder"
# The browser test starts the program through TVR_WINE: Wine as above, nothing on its path.
printf '#!/bin/sh\nexec wine "$@"\n' >"$scratch/wine"
chmod +x "$scratch/wine"
if TVRHOST="$app/tvrhost.exe" TVR_WINE="$scratch/wine" TVR_PAGE_DIR=$PWD/standin/tvrhost/web \
  TVR_SAMPLE=$PWD/examples/road_plan.dxf TVR_CHECK=$PWD/tests/tvrhost/check_result.py \
  TVR_MAKE_DRAWING=$PWD/bench/dxf/make_large_drawing.py \
  node --test --test-name-pattern='two runs by mouse' tests/tvrhost/browser_test.mjs \
  >"$scratch/browser.log" 2>&1 && grep -q '^# pass [1-9]' "$scratch/browser.log"; then
  grep -E '^# (pass|fail)' "$scratch/browser.log" | sed 's/^# /   /'
else
  cat "$scratch/browser.log" >&2
  fail "the page's acceptance failed against the zip's tvrhost.exe"
fi

((failures == 0)) || exit 1
echo "check_zip.sh: the zip runs from a folder of its own"
