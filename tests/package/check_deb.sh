#!/usr/bin/env bash
# Checks the .deb that tools/package.sh wrote, as a user gets it:
#   - unpacked with dpkg-deb -x under a root of its own (a path with a space), it holds what a
#     user runs and nothing of the build, and runs there: the demo writes the transcript,
#     messages and drawing that the build tree's tvrhost writes, byte for byte, loading the
#     module and library of that root; --version prints the project's version; --serve finds
#     the page;
#   - Depends names exactly the packages that own the libraries its programs need (their ELF
#     NEEDED entries, found by the system's loader and dpkg -S), so no build tool or node;
#   - lintian reports no error.
#   check_deb.sh [BUILD_DIR]   (default build/release; the .deb is in dist/)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
source tests/package/package_checks.sh
version=$(version_of "$build")
deb=dist/tovrandi_${version}_amd64.deb
scratch=$(mktemp -d)
# tvrhost keeps its crash journals in here, not in the user's state folder.
export XDG_STATE_HOME="$scratch/state"
server=
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
echo "== $deb: $(stat -c %s "$deb") bytes"
root="$scratch/unpacked root"
dpkg-deb -x "$deb" "$root"
libdir=$(cd "$root/usr/lib" && find . -type d -name tovrandi -printf '%P\n')
for file in usr/bin/tvrhost "usr/lib/$libdir/Tovrandi.arx" "usr/lib/$libdir/libtvr_standin.so" \
  usr/share/tovrandi/web/index.html usr/share/tovrandi/web/page.js usr/share/tovrandi/web/cjk.ttf \
  usr/share/tovrandi/examples/road_plan.dxf usr/share/tovrandi/examples/demo.tvr \
  usr/share/doc/tovrandi/README.md usr/share/doc/tovrandi/copyright \
  usr/share/doc/tovrandi/changelog.gz usr/share/man/man1/tvrhost.1.gz; do
  [ -f "$root/$file" ] || fail "the package has no $file"
done
extra=$(cd "$root" &&
  find . -type f \( -name '*test*' -o -name '*.a' -o -name '*.h' \) -printf '%P\n')
[ -z "$extra" ] || fail "the package holds build files: $extra"
grep -q 'Permission is hereby granted' "$root/usr/share/doc/tovrandi/copyright" &&
  grep -q 'Mozilla Public License Version 2.0' "$root/usr/share/doc/tovrandi/copyright" ||
  fail "the copyright file lacks the licence or the third-party notices"
dpkg-deb -c "$deb" | awk '!/^d/ {printf "   %9d %s\n", $3, substr($6, 2)}'

echo "== the demo, run from the unpacked root and from the build tree"
examples="$root/usr/share/tovrandi/examples"
LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/loaded" \
  run_demo "$examples" "$scratch/installed" "$root/usr/bin/tvrhost" ||
  fail "the installed tvrhost's demo failed: $(cat "$scratch/installed/errors")"
run_demo "$examples" "$scratch/built" "$PWD/$build/bin/tvrhost" ||
  fail "the build tree's demo failed"
same_demo "$scratch/built" "$scratch/installed" "the installed tvrhost"
# The loader's own account of what the installed tvrhost opened.
for name in libtvr_standin.so Tovrandi.arx; do
  opened=$(cat "$scratch"/loaded.* | sed -n "s|.*calling init: \(.*/$name\)\$|\1|p" |
    while read -r path; do realpath -m "$path"; done | sort -u)
  if [ "$opened" = "$root/usr/lib/$libdir/$name" ]; then
    echo "   loaded: /usr/lib/$libdir/$name of the unpacked root"
  else
    fail "the installed tvrhost loaded $name from ${opened:-nowhere}, not from its root"
  fi
done

echo "== tvrhost --version"
said=$("$root/usr/bin/tvrhost" --version)
echo "   $said"
[ "$said" = "tvrhost $version (Tovrandi host stand-in)" ] || fail "--version does not say $version"

echo "== tvrhost --serve finds the installed page"
"$root/usr/bin/tvrhost" --serve -o "$scratch/served.dxf" "$scratch/built/examples/road_plan.dxf" \
  >"$scratch/serve.out" 2>"$scratch/serve.err" </dev/null &
server=$!
url=
for _ in $(seq 100); do
  url=$(grep -o 'http://127\.0\.0\.1:[0-9]*/t/[0-9a-f]*/' "$scratch/serve.out" || true)
  [ -n "$url" ] || ! kill -0 "$server" 2>/dev/null || { sleep 0.1; continue; }
  break
done
if [ -z "$url" ]; then
  fail "tvrhost --serve gave no address: $(cat "$scratch/serve.err")"
elif python3 -c '
import sys, urllib.request
body = urllib.request.urlopen(sys.argv[1] + "latin.ttf", timeout=30).read()
sys.exit(body != open(sys.argv[2], "rb").read())' "$url" \
  "$root/usr/share/tovrandi/web/latin.ttf"; then
  echo "   served the installed latin.ttf at $url"
else
  fail "tvrhost --serve did not serve the installed page's files"
fi
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
server=

echo "== Depends"
depends=$(dpkg-deb -f "$deb" Depends)
echo "   $depends"
# The packages that own the libraries the ELF files need, but the package's own library.
needed=$(cd "$root" && find usr -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' sh {} \; -print |
  while read -r elf; do objdump -p "$elf" | awk '$1 == "NEEDED" {print $2}'; done | sort -u |
  grep -v -x libtvr_standin.so)
owner_of() { # the package that installed library $1 (by its own path, or by where it leads)
  local path
  path=$(ldconfig -p | awk -v lib="$1" '$1 == lib && /x86-64/ {print $NF; exit}')
  for candidate in "$path" "$(readlink -f "$path")"; do
    [ -n "$candidate" ] && dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1 && return
  done
  echo "(no package has $1)"
}
owners=$(for lib in $needed; do owner_of "$lib"; done | sort -u)
listed=$(echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | sort -u)
if [ "$listed" = "$owners" ]; then
  echo "   the owners of the libraries needed: $(echo $owners)"
else
  fail "Depends lists $(echo $listed), the libraries needed are of $(echo $owners)"
fi

echo "== lintian"
if lintian --no-cfg --fail-on error "$deb"; then
  echo "   no error"
else
  fail "lintian reports errors"
fi

((failures == 0)) || exit 1
echo "check_deb.sh: the .deb installs and runs"
