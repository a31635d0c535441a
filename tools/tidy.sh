#!/usr/bin/env bash
# Runs clang-tidy, with the checks of .clang-tidy, over the sources of the module (src/) and of
# the stand-in (standin/), compiled as the build folder (default build/release, configured by
# tools/test.sh) compiles them. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
[ -f "$build/compile_commands.json" ] || { echo "tidy: configure $build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The plug-in file compiles the module's sources a second time, with a GCC switch clang does not
# know: the static library's entries check the same sources.
python3 - "$build/compile_commands.json" "$work/compile_commands.json" <<'PY'
import json, os, re, sys
root = os.getcwd()
entries = json.load(open(sys.argv[1]))
keep = [e for e in entries
        if re.match(re.escape(root) + r"/(src|standin)/", os.path.join(e["directory"], e["file"]))
        and "-fno-gnu-unique" not in e["command"]]
json.dump(keep, open(sys.argv[2], "w"))
print("tidy: %d sources" % len(keep))
PY
run-clang-tidy -quiet -p "$work" -j "$(nproc)" >"$work/tidy.log" 2>&1 ||
  { grep -E "(warning|error):" "$work/tidy.log" | sort -u; exit 1; }
echo "tidy: no findings"
