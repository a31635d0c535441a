#!/bin/sh
# The demo (examples/demo.tvr on examples/road_plan.dxf) run by the Windows tvrhost.exe under
# Wine and by the Linux tvrhost: the transcripts and the drawings written must be the same bytes.
# ezdxf (Linux's python3, outside Wine) then checks the drawing that the Windows build wrote, as
# tests/tvrhost checks the Linux build's.
#   demo_matches_linux.sh WINE_RUN TVRHOST_EXE LINUX_TVRHOST SOURCE_DIR
# Exits 77 (skipped) when there is no Linux tvrhost to compare with.
set -eu
wine_run=$1 windows=$2 linux=$3 source=$4
if [ ! -x "$linux" ]; then
  echo "no Linux tvrhost at $linux to compare with (tools/test-windows.sh builds it)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for side in linux windows; do
  mkdir -p "$scratch/$side/out"
  cp "$source/examples/road_plan.dxf" "$source/examples/demo.tvr" "$scratch/$side/"
done
(cd "$scratch/linux" && "$linux" --script demo.tvr road_plan.dxf >transcript 2>errors)
(cd "$scratch/windows" && "$wine_run" "$windows" --script demo.tvr road_plan.dxf >transcript 2>errors)
status=0
for file in transcript errors out/road_plan_result.dxf; do
  if cmp "$scratch/linux/$file" "$scratch/windows/$file"; then
    echo "same: $file ($(wc -c <"$scratch/linux/$file") bytes)"
  else
    echo "differs: $file"
    status=1
  fi
done
python=/usr/bin/python3
[ -x "$python" ] || python=python3
if "$python" "$source/tests/tvrhost/check_result.py" "$scratch/windows/out/road_plan_result.dxf" \
    "$source/examples/road_plan.dxf" 85 161.86 331.43 -22 78 100 50 30; then
  echo "ezdxf: the Windows build's drawing is ok"
else
  status=1
fi
exit $status
