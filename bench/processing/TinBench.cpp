// CreateTin + CleanupTin of uniform random survey points (welding off). Sizes above one
// million run only with VARNELO_BENCH_LARGE=1. The peak_rss_MiB counter is the process's
// peak so far: run one size alone (--benchmark_filter) to read the peak of that size.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/processing/TinBenchSupport.h"

namespace varnelo::bench {
namespace {

void CreateTinSurvey(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const PointList points = SurveyPoints(count, 20240601);
  std::size_t faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = std::make_unique<Mesh25D>();
    LoadMesh(*mesh, points);
    state.ResumeTiming();
    BuildTin(*mesh, 12345u);
    faces = mesh->m_faces.size();
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
  }
  state.counters["faces"] = static_cast<double>(faces);
  state.counters["peak_rss_MiB"] = PeakRssMiB();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

}  // namespace
}  // namespace varnelo::bench

int main(int argc, char** argv) {
  using varnelo::bench::CreateTinSurvey;
  benchmark::RegisterBenchmark("CreateTinSurvey", CreateTinSurvey)
      ->Arg(10000)
      ->Arg(100000)
      ->Arg(1000000)
      ->Unit(benchmark::kMillisecond);
  const char* large = std::getenv("VARNELO_BENCH_LARGE");
  if (large != nullptr && large[0] == '1') {
    benchmark::RegisterBenchmark("CreateTinSurveyLarge", CreateTinSurvey)
        ->Arg(10000000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
