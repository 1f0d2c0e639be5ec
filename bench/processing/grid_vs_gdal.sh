#!/usr/bin/env bash
# From points to grid: times `varnelo-cli tin --grid` against `gdal_grid -a linear` on the
# same random survey points and the same 1000 x 1000 grid, and prints the ratio. The two run
# by turns RUNS times (default 3); the ratio of each turn and their median are printed, since
# the speed of a virtual machine can drift between runs.
#   RUNS=5 bash bench/processing/grid_vs_gdal.sh [POINTS] [WORKDIR]
# Needs a Release build in build/release; installs GDAL through `scripts/setup --bench`.
set -euo pipefail
cd "$(dirname "$0")/../.."

points=${1:-1000000}
work=${2:-$(mktemp -d)}
cli=build/release/cli/varnelo-cli
[ -x "$cli" ] || { echo "build first: cmake --build build/release" >&2; exit 1; }
bash scripts/setup --bench >/dev/null

mkdir -p "$work"
python3 - "$points" "$work" <<'PY'
import math, random, sys
n, work = int(sys.argv[1]), sys.argv[2]
rng = random.Random(20261216)
with open(f"{work}/points.dxf", "w", newline="\r\n") as dxf, open(f"{work}/points.csv", "w") as csv:
    dxf.write("0\nSECTION\n2\nENTITIES\n")
    csv.write("x,y,z\n")
    for _ in range(n):
        x = 500000 + rng.random() * 10000
        y = 5000000 + rng.random() * 10000
        z = 200 + 30 * math.sin(x / 700) * math.cos(y / 900) + rng.random()
        dxf.write(f"0\nPOINT\n100\nAcDbEntity\n8\nPOINTS\n100\nAcDbPoint\n10\n{x:.3f}\n20\n{y:.3f}\n30\n{z:.3f}\n")
        csv.write(f"{x:.3f},{y:.3f},{z:.3f}\n")
    dxf.write("0\nENDSEC\n0\nEOF\n")
PY
cat > "$work/points.vrt" <<VRT
<OGRVRTDataSource>
  <OGRVRTLayer name="points">
    <SrcDataSource>$work/points.csv</SrcDataSource>
    <GeometryType>wkbPoint</GeometryType>
    <GeometryField encoding="PointFromColumns" x="x" y="y" z="z"/>
  </OGRVRTLayer>
</OGRVRTDataSource>
VRT

seconds() { /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" || {
  cat "$work/stderr.txt" >&2; exit 1; }; cat "$work/time.txt"; }

runs=${RUNS:-3}
echo "points: $points, grid 1000 x 1000, $runs turns"
ratios=()
for turn in $(seq "$runs"); do
  read -r ours oursKb < <(seconds "$cli" tin "$work/points.dxf" -o "$work/tin.dxf" --grid --resolution 10 \
    --lower-left 500000,5000000 --upper-right 510000,5010000 --seed 1)
  read -r gdal gdalKb < <(seconds gdal_grid -q -a linear -zfield z -txe 500000 510000 -tye 5000000 5010000 \
    -outsize 1000 1000 -of GTiff -l points "$work/points.vrt" "$work/gdal.tif")
  ratio=$(python3 -c "import sys; print(f'{float(sys.argv[1]) / float(sys.argv[2]):.2f}')" "$ours" "$gdal")
  ratios+=("$ratio")
  echo "turn $turn: varnelo-cli tin --grid ${ours} s, peak ${oursKb} KB (also writes the TIN as DXF);" \
    "gdal_grid -a linear ${gdal} s, peak ${gdalKb} KB; ratio ${ratio}"
done
python3 -c "import statistics, sys; print(f'median ratio varnelo/gdal: {statistics.median(map(float, sys.argv[1:])):.2f} (goal <= 0.5)')" "${ratios[@]}"
