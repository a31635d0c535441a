#!/usr/bin/env bash
# Makes a drawing of about 100 MB (half a million entities) in a temporary folder, then
# measures, in the same run, our reader and writer (bench_dxf) and ezdxf loading the same
# file. Usage: bench/dxf/compare.sh [BUILD_FOLDER] [ENTITIES]
# (BUILD_FOLDER defaults to build/release, as tools/test.sh builds it.)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
entities=${2:-500000}
bench="$build/bin/bench_dxf"
[ -x "$bench" ] || { echo "compare: no $bench; build the project first" >&2; exit 1; }
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
drawing="$work/large.dxf"
echo "compare: making $drawing with $entities entities"
"$python" bench/dxf/make_large_drawing.py "$drawing" "$entities"
echo "compare: $(du -m "$drawing" | cut -f1) MB"

echo "== our reader and writer =="
TVR_DXF_BENCH_FILE="$drawing" "$bench" --benchmark_min_time=2

echo "== ezdxf $("$python" -c 'import ezdxf; print(ezdxf.__version__)') loading the same file =="
"$python" - "$drawing" <<'PY'
import os, resource, sys, time
import ezdxf
path = sys.argv[1]
size = os.path.getsize(path)
start = time.perf_counter()
cpu = time.process_time()
doc = ezdxf.readfile(path)
cpu = time.process_time() - cpu
elapsed = time.perf_counter() - start
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
print("ezdxf readfile: %.1f s (%.1f s CPU), %.1f MB/s, %d entities, peak %.0f MB = %.1f x file size"
      % (elapsed, cpu, size / 1e6 / elapsed, len(doc.modelspace()), peak / 1e6, peak / size))
PY
