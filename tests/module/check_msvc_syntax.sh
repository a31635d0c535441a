#!/bin/sh
# Compiles the module's sources with clang in its MSVC-compatible mode, syntax only, with the
# project's warnings as errors: the nearest this machine comes to the compiler the host's own
# modules are built with.
#
# No MSVC standard library or Windows SDK headers exist here, so the sources see MinGW-w64's
# instead (libstdc++, MinGW's C runtime and Windows headers, found from the MinGW compiler).
# clang's MSVC mode predefines less than GCC does, and three switches give those headers what
# they test for: __GNUC__ (-fgnuc-version), __STRICT_ANSI__ (which g++ defines for -std=c++20;
# libstdc++'s __int128 traits need it), and __declspec as a macro (as GCC has it on MinGW,
# where the headers ask "#ifdef __declspec").
#
# usage: check_msvc_syntax.sh CLANG++ MINGW_G++ [-DNAME=VALUE...] INCLUDE_DIR... -- SOURCE...
set -eu
clang=$1 mingw=$2
shift 2
includes=
while [ "$1" != -- ]; do
  case $1 in
    -D*) includes="$includes $1" ;;
    *) includes="$includes -I$1" ;;
  esac
  shift
done
shift

# MinGW's own header folders, without GCC's built-in headers (clang brings its own).
gcc_dir=$(dirname "$("$mingw" -print-libgcc-file-name)")
system=
for dir in $("$mingw" -xc++ -E -v /dev/null 2>&1 |
  sed -n '/^#include <...> search starts here:/,/^End of search list/{s/^ //p}'); do
  case $(readlink -f "$dir") in
    "$(readlink -f "$gcc_dir")/include" | "$(readlink -f "$gcc_dir")/include-fixed") ;;
    *) system="$system -isystem $dir" ;;
  esac
done

status=0
for source in "$@"; do
  # shellcheck disable=SC2086 # the folder lists are split on purpose
  "$clang" --target=x86_64-pc-windows-msvc -fms-compatibility -fms-compatibility-version=19.29 \
    -fms-extensions -fgnuc-version=12 -D__STRICT_ANSI__ '-D__declspec(x)=__declspec(x)' \
    -std=c++20 -fsyntax-only -nostdinc++ $system $includes \
    -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -Wformat=2 -Werror "$source" || status=1
done
exit $status
