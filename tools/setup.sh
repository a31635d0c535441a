#!/usr/bin/env bash
# Installs what Tovrandi needs to build, test, fuzz, package and run its demo on a fresh Debian
# machine.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-ezdxf binutils libedit-dev
  # SHA-256 of drawings and journal records (OpenSSL's libcrypto)
  libssl-dev
  # the Windows x64 target: MinGW-w64 (posix threads), GoogleTest's sources, Wine to run it
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64
  # tvrhost --serve: its web server (Boost.Beast and Asio, headers only, for Linux and MinGW),
  # and the page's fonts and what cuts them
  libboost-dev nlohmann-json3-dev fonts-dejavu-core fonts-droid-fallback python3-fonttools
  # the page's bundler and its browser test
  nodejs chromium
  # the packages (tools/package.sh): CPack's .deb takes its Depends from dpkg-shlibdeps and
  # finds the libraries with file; the man page is help2man's; lintian checks the .deb
  dpkg-dev file help2man lintian
)
# npm comes with Debian's nodejs as a package of its own, and inside other builds of node.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi
echo "setup: all build and test packages are present"

# The page's npm packages, exactly as package-lock.json pins them.
npm ci --prefix "$(dirname "$0")/../standin/tvrhost/web" --no-audit --no-fund --loglevel=error
echo "setup: the page's npm packages are installed"
