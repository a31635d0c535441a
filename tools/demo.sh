#!/usr/bin/env bash
# Builds tvrhost and Tovrandi.arx (optimised, in build/release) and runs the demo script on the
# bundled road plan, writing out/road_plan_result.dxf; then has ezdxf, an independent DXF
# reader, open the result and show the label that the demo added.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVR_WERROR=ON >/dev/null
cmake --build build/release -j "${TVR_JOBS:-$(nproc)}" --target tvrhost Tovrandi

mkdir -p out
echo "== tvrhost --script examples/demo.tvr examples/road_plan.dxf =="
build/release/bin/tvrhost --script examples/demo.tvr examples/road_plan.dxf

echo "== checked with ezdxf =="
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c '
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
errors = len(doc.audit().errors)
for label in doc.modelspace().query("TEXT[text==\"161.86\"]"):
    x, y = label.dxf.align_point[:2]
    print(f"{sys.argv[1]}: TEXT {label.dxf.handle} {label.dxf.text} on layer {label.dxf.layer}"
          f" at {x:g},{y:g}; audit: {errors} errors")
    sys.exit(1 if errors else 0)
sys.exit(f"{sys.argv[1]}: the new label 161.86 is missing")' out/road_plan_result.dxf
