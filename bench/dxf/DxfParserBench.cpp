// Loading speed of the DXF reader: both passes over a generated survey drawing, as the
// Load action makes them, each pass alone, and both passes reporting their progress.
// Sizes in MiB.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/dxf/BenchDxf.h"
#include "dxf/DxfParser.h"
#include "geometry/InputData.h"

namespace varnelo {
namespace {

enum Passes { kPointPass = 1, kPolylinePass = 2, kBothPasses = 3 };

// Takes the reports as a progress bar would, without drawing.
struct CountingProgress final : ProgressReporter {
  std::uint64_t calls = 0;
  int last = 0;
  void SetStatusText(const char*) override {}
  void SetProgressRange(int, int) override {}
  void SetProgressPos(int position) override {
    ++calls;
    last = position;
  }
  void PumpMessages() override {}
};

void RunLoad(benchmark::State& state, Passes passes, bool reporting = false) {
  const std::size_t target = static_cast<std::size_t>(state.range(0)) << 20;
  const std::string path = bench::BenchDxfPath(target);
  const std::size_t bytes = bench::EnsureBenchDxf(path, target);
  std::size_t points = 0;
  std::size_t polylines = 0;
  for (auto _ : state) {
    PointList pointList;
    PolylineList polylineList;
    DxfParser parser(path);
    CountingProgress bar;
    FileProgress progress(bar, "Loading...");
    if (reporting) parser.SetProgress({&progress});
    if ((passes & kPointPass) != 0) parser.ReadPoints(pointList);
    if ((passes & kPolylinePass) != 0) parser.ReadPolylines(polylineList);
    points = pointList.size();
    polylines = polylineList.size();
    benchmark::DoNotOptimize(points + polylines + bar.calls + static_cast<std::uint64_t>(bar.last));
  }
  // Bytes of the file per load, so the rate reads as "file MB per second".
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["points"] = static_cast<double>(points);
  state.counters["polylines"] = static_cast<double>(polylines);
}

void BM_LoadBothPasses(benchmark::State& state) {
  RunLoad(state, kBothPasses);
}
void BM_LoadBothPassesReporting(benchmark::State& state) {
  RunLoad(state, kBothPasses, true);
}
void BM_PointPass(benchmark::State& state) {
  RunLoad(state, kPointPass);
}
void BM_PolylinePass(benchmark::State& state) {
  RunLoad(state, kPolylinePass);
}

BENCHMARK(BM_LoadBothPasses)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadBothPassesReporting)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PointPass)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PolylinePass)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace varnelo

BENCHMARK_MAIN();
