// CreateTin of uniform random survey points with and without hard breaklines: the same
// points plus the ends of short random segments (about 50 m, crossing where they happen to),
// built plain (Args: points, segments, 0) or with the segments as breaklines (1). The
// peak_rss_MiB counter is the process's peak so far: run one case alone (--benchmark_filter)
// to compare the memory of the two.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "bench/processing/TinBenchSupport.h"
#include "processing/Breaklines.h"

namespace varnelo::bench {
namespace {

constexpr double kSegmentLength = 50.0;
constexpr double kPi = 3.14159265358979323846;

// The survey points, then for each segment its two ends; the segments name those ends.
void AddSegments(PointList& points, std::size_t segments, std::uint64_t seed, TinConstraints& constraints) {
  std::mt19937_64 engine(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (std::size_t i = 0; i < segments; ++i) {
    const double x = 500000.0 + 100.0 + 9800.0 * unit(engine);
    const double y = 5000000.0 + 100.0 + 9800.0 * unit(engine);
    const double angle = 2.0 * kPi * unit(engine);
    const double z = 100.0 * unit(engine);
    const auto first = static_cast<std::int32_t>(points.size());
    points.push_back(std::make_unique<Point25D>(Point25D{x, y, z}));
    points.push_back(std::make_unique<Point25D>(
        Point25D{x + kSegmentLength * std::cos(angle), y + kSegmentLength * std::sin(angle), z}));
    constraints.segments.push_back({first, first + 1});
  }
}

void CreateTinBreaklines(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto segments = static_cast<std::size_t>(state.range(1));
  const bool constrained = state.range(2) != 0;
  PointList points = SurveyPoints(count, 20240601);
  TinConstraints constraints;
  AddSegments(points, segments, 777, constraints);
  ConstraintCounts counts;
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = std::make_unique<Mesh25D>();
    LoadMesh(*mesh, points);
    state.ResumeTiming();
    NullProgressReporter progress;
    GridResults grid;
    if (constrained) {
      counts = ConstraintCounts{};
      CreateTin(*mesh, GridRequest{}, grid, progress, constraints, counts, 12345u);
    } else {
      CreateTin(*mesh, GridRequest{}, grid, progress, 12345u);
    }
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
  }
  state.counters["pieces"] = counts.segments;
  state.counters["crossings"] = counts.crossings;
  state.counters["failed"] = counts.failed;
  state.counters["constraint_s"] = counts.seconds;
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}

}  // namespace
}  // namespace varnelo::bench

BENCHMARK(varnelo::bench::CreateTinBreaklines)
    ->Args({100000, 1000, 0})
    ->Args({100000, 1000, 1})
    ->Args({1000000, 10000, 0})
    ->Args({1000000, 10000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
