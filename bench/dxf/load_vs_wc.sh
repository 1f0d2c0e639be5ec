#!/usr/bin/env bash
# Times `varnelo-cli info` (the load: both reader passes) against `wc -l` run twice on the
# same generated drawing of points and LWPOLYLINEs, prints the speed ratio (goal: the load
# at no less than 1/3 of the speed of wc -l twice) and the load's peak memory.
#
# Usage: bench/dxf/load_vs_wc.sh [BUILD_DIR] [MIB]
#   BUILD_DIR  a Release build with the benchmarks (default build/release)
#   MIB        size of the drawing in MiB (default 100); written once to $TMPDIR
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build/release}
mib=${2:-100}
runs=${RUNS:-5}
cli=$build/cli/varnelo-cli
maker=$build/bench/dxf/make-bench-dxf
file=${TMPDIR:-/tmp}/varnelo-bench-${mib}MiB.dxf

for tool in "$cli" "$maker"; do
  if [ ! -x "$tool" ]; then
    echo "missing $tool: build first, e.g. cmake --build $build" >&2
    exit 1
  fi
done
[ -f "$file" ] || "$maker" "$file" "$mib"
cat "$file" >/dev/null  # into the page cache, so both sides read from memory

now_ns() { date +%s%N; }

# Best wall time in milliseconds of "$@" over $runs runs.
best_ms() {
  local best= start end ms
  for _ in $(seq "$runs"); do
    start=$(now_ns)
    "$@" >/dev/null
    end=$(now_ns)
    ms=$(((end - start) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

wc_twice() { wc -l "$1" && wc -l "$1"; }

# Best user + system CPU time in milliseconds of "$@" over $runs runs; on a machine shared
# with other work it varies less than the wall time.
best_cpu_ms() {
  local best= ms
  [ -x /usr/bin/time ] || return 0
  for _ in $(seq "$runs"); do
    ms=$(/usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%d", ($1 + $2) * 1000}')
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

bytes=$(stat -c %s "$file")
wc_ms=$(best_ms wc_twice "$file")
load_ms=$(best_ms "$cli" info "$file")
wc_cpu_ms=$(best_cpu_ms bash -c 'wc -l "$0" && wc -l "$0"' "$file")
load_cpu_ms=$(best_cpu_ms "$cli" info "$file")

peak_kb=
if [ -x /usr/bin/time ]; then
  peak_kb=$(/usr/bin/time -v "$cli" info "$file" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}')
else
  "$cli" info "$file" >/dev/null &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$hwm" ] && peak_kb=$hwm
    sleep 0.01
  done
  wait "$pid"
fi

echo "file:                $file ($bytes bytes)"
"$cli" info "$file" | sed 's/^/                     /'
echo "wc -l twice:         ${wc_ms} ms (best of $runs)"
echo "varnelo-cli info:    ${load_ms} ms (best of $runs), $(awk -v b="$bytes" -v t="$load_ms" 'BEGIN {printf "%.0f", b / 1e6 / (t / 1e3)}') MB/s of file"
echo "speed ratio:         $(awk -v w="$wc_ms" -v l="$load_ms" 'BEGIN {printf "%.2f", w / l}') of wc -l twice (goal >= 0.33)"
if [ -n "$wc_cpu_ms" ] && [ -n "$load_cpu_ms" ] && [ "$load_cpu_ms" -gt 0 ]; then
  echo "CPU time (user+sys): wc -l twice ${wc_cpu_ms} ms, varnelo-cli info ${load_cpu_ms} ms, ratio $(awk -v w="$wc_cpu_ms" -v l="$load_cpu_ms" 'BEGIN {printf "%.2f", w / l}')"
fi
echo "peak memory (RSS):   ${peak_kb:-unknown} kB"
