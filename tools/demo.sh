#!/usr/bin/env bash
# Builds tvrhost and Tovrandi.arx (optimised, in build/release) and runs the demo script on the
# bundled road plan, writing out/road_plan_result.dxf; then has ezdxf, an independent DXF
# reader, open the result and show the two labels that the demo added.
#
# With --serve, opens the road plan in tvrhost's web page instead and prints the page's address:
# the demo is then done with the mouse, and Save writes out/road_plan_result.dxf. TVR_PORT sets
# the port (default: a free one).
set -euo pipefail
cd "$(dirname "$0")/.."

# Configured exactly as tools/test.sh configures build/release, so the two share one build.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVR_WERROR=ON >/dev/null
cmake --build build/release -j "${TVR_JOBS:-$(nproc)}" --target tvrhost Tovrandi

mkdir -p out
if [ "${1:-}" = "--serve" ]; then
  exec build/release/bin/tvrhost --serve --port "${TVR_PORT:-0}" -o out/road_plan_result.dxf \
    examples/road_plan.dxf
fi
echo "== tvrhost --script examples/demo.tvr examples/road_plan.dxf =="
build/release/bin/tvrhost --script examples/demo.tvr examples/road_plan.dxf

echo "== checked with ezdxf =="
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c '
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
errors = len(doc.audit().errors)
labels = [e for e in doc.modelspace().query("TEXT") if e.dxf.text in ("161.86", "100")]
for label in labels:
    at = label.dxf.align_point if label.dxf.halign or label.dxf.valign else label.dxf.insert
    print(f"{sys.argv[1]}: TEXT {label.dxf.handle} {label.dxf.text!r} on layer "
          f"{label.dxf.layer} at {at.x:g},{at.y:g}")
print(f"ezdxf audit: {errors} errors")
sys.exit(0 if len(labels) == 2 and not errors else 1)' out/road_plan_result.dxf
