#!/usr/bin/env bash
# Measures our DXF reader against its peers and the bounds it is held to, in one run, and
# prints one table. Every reading runs in a fresh process (CPU time and peak memory of that
# process, medians of ROUNDS interleaved rounds, default 3; ezdxf and dxf-parser run once,
# they take half a minute each):
#   - the generated road plan of about 100 MB (half a million entities): ours, dxflib (when
#     libdxflib-dev is installed), dxf-parser (when DXF_PARSER_DIR names a folder where
#     `npm install dxf-parser` was run), ezdxf, a getline line split and `wc -l`;
#   - a file of 5 million tiny groups: our peak memory;
#   - the user's whole job on the road plan: tvrhost opens it, runs one tvr, saves (wall time).
# Then the Google Benchmark figures (bench_dxf) for reading and saving with a warm process, and
# for making the page's UTF-8 form of the road plan and of the same plan saved as R2000 in GBK.
# Usage: bench/dxf/compare.sh [BUILD_FOLDER] [ENTITIES]
# (BUILD_FOLDER defaults to build/release, as tools/test.sh builds it.)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
entities=${2:-500000}
for program in bench_dxf dxf_read_once getline_split tvrhost; do
  [ -x "$build/bin/$program" ] || { echo "compare: no $build/bin/$program; build the project first" >&2; exit 1; }
done
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "compare: making the drawings in $work"
"$python" bench/dxf/make_large_drawing.py "$work/large.dxf" "$entities"
"$python" bench/dxf/make_large_drawing.py --tiny-groups "$work/tiny.dxf" 5000000

dxflib=""
if [ -f /usr/include/dxflib/dl_dxf.h ]; then
  g++ -O2 -std=c++17 -w bench/dxf/dxflib_read.cpp -o "$work/dxflib_read" -ldxflib && dxflib="$work/dxflib_read"
fi

"$python" - "$build" "$work" "$dxflib" "${ROUNDS:-3}" "${DXF_PARSER_DIR:-}" <<'PY'
import os, re, statistics, subprocess, sys, time

build, work, dxflib, rounds, parser_dir = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
large, tiny = os.path.join(work, "large.dxf"), os.path.join(work, "tiny.dxf")
python = sys.executable

def run(command, stdin=None):
    """CPU seconds, peak bytes and wall seconds of one fresh process."""
    start = time.perf_counter()
    with open(stdin or os.devnull, "rb") as input:
        process = subprocess.Popen(command, stdin=input, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        process.returncode = os.waitstatus_to_exitcode(status)
    wall = time.perf_counter() - start
    if process.returncode != 0:
        sys.exit("compare: %s failed (%d)" % (" ".join(command), process.returncode))
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, wall

ezdxf_read = [python, "-c", "import ezdxf, sys; ezdxf.readfile(sys.argv[1])", large]
readers = [("tvr_dxf (ours)", [os.path.join(build, "bin/dxf_read_once"), large], rounds)]
if dxflib:
    readers.append(("dxflib", [dxflib, large], rounds))
if parser_dir:
    script = ("const path = require('path'), fs = require('fs');"
              "const m = require(path.join(process.argv[2], 'node_modules', 'dxf-parser'));"
              "new (m.default || m)().parseSync(fs.readFileSync(process.argv[1], 'utf8'));")
    readers.append(("dxf-parser (npm)", ["node", "-e", script, large, parser_dir], 1))
readers += [("ezdxf", ezdxf_read, 1),
            ("getline line split", [os.path.join(build, "bin/getline_split"), large], rounds),
            ("wc -l", ["wc", "-l", large], rounds)]

size = os.path.getsize(large)
samples = {name: [] for name, _, _ in readers}
for round in range(rounds):
    for name, command, times in readers:
        if round < times:
            samples[name].append(run(command))

def median(name, index):
    return statistics.median(sample[index] for sample in samples[name])

rate = {name: size / 1e6 / median(name, 0) for name in samples}
peak = {name: median(name, 1) / size for name in samples}
ours = "tvr_dxf (ours)"
line_split = "getline line split"

tiny_size = os.path.getsize(tiny)
tiny_peak = statistics.median(run([os.path.join(build, "bin/dxf_read_once"), tiny])[1]
                              for _ in range(rounds)) / tiny_size

# The user's job: open the drawing, pick its first two TEXT labels, place the difference, save.
with open(large, "rb") as f:
    handles = re.findall(rb"\n  0\nTEXT\n  5\n([0-9A-F]+)\n", f.read(1 << 20))[:2]
script = os.path.join(work, "job.tvr")
with open(script, "w") as f:
    f.write("tvr\npick %s\npick %s\nclick 10,10\nsave\nquit\n" % tuple(h.decode() for h in handles))
job = statistics.median(run([os.path.join(build, "bin/tvrhost"), "--script", script, "-o",
                             os.path.join(work, "saved.dxf"), large])[2] for _ in range(rounds))

print()
print("%.0f MB drawing; each reader in a fresh process, medians of %d rounds "
      "(ezdxf and dxf-parser: 1)" % (size / 1e6, rounds))
print()
print("| reader | MB/s of CPU | peak memory / file size |")
print("|---|---|---|")
for name in samples:
    print("| %s | %.0f | %.2f |" % (name, rate[name], peak[name]))
print()

def bound(what, value, limit, holds):
    print("| %s | %s | %s | %s |" % (what, value, limit, "meets" if holds else "MISSES"))

print("| target | measured | bound | |")
print("|---|---|---|---|")
bound("read speed (MB/s of CPU)", "%.0f" % rate[ours], ">= 400", rate[ours] >= 400)
bound("read speed / getline split", "%.2f" % (rate[ours] / rate[line_split]), ">= 0.5",
      rate[ours] >= rate[line_split] / 2)
bound("peak memory / file size, road plan", "%.2f" % peak[ours], "<= 1.3", peak[ours] <= 1.3)
bound("peak memory / file size, %.0f MB of 5 M tiny groups" % (tiny_size / 1e6),
      "%.2f" % tiny_peak, "<= 2", tiny_peak <= 2)
bound("open, tvr, save (s of wall time)", "%.2f" % job, "< 0.5", job < 0.5)
print()
PY

"$python" - "$work/large.dxf" "$work/large_gbk.dxf" <<'PY'
import sys
text = open(sys.argv[1], "rb").read().decode("utf-8")
text = text.replace("AC1032", "AC1015", 1).replace("ANSI_1252", "ANSI_936", 1)
open(sys.argv[2], "wb").write(text.encode("gbk"))
PY
echo "== bench_dxf: reading and saving in a warm process, the page's UTF-8 form =="
TVR_DXF_BENCH_FILE="$work/large.dxf" TVR_DXF_BENCH_GBK_FILE="$work/large_gbk.dxf" \
  "$build/bin/bench_dxf" --benchmark_min_time=1
