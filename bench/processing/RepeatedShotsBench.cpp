// CreateTin + CleanupTin with welding off on survey stations each shot many times (Args:
// positions, copies; the k-th copy at height k mod 50), against as many distinct random points
// over the same 1 km square at UTM-like coordinates (Arg: points). At the end the ratio of the
// medians per pair, and whether the build with copies stays within 3 x the distinct build's
// time + 100 ms. Run with --benchmark_repetitions=N for medians of N runs.
//
// bench/data/make_repeated_shots.py writes the same kind of drawing for varnelo-cli.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/processing/MedianReporter.h"
#include "bench/processing/TinBenchSupport.h"

namespace varnelo::bench {
namespace {

constexpr double kSide = 1000.0;

PlanarPoint RandomPosition(std::mt19937_64& engine) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double x = 500000.0 + kSide * unit(engine);
  return {x, 5000000.0 + kSide * unit(engine)};
}

// Every station's copies one after the other, as a receiver logging epochs writes them.
PointList RepeatedStations(std::size_t positions, std::size_t copies, std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  PointList points;
  points.reserve(positions * copies);
  for (std::size_t i = 0; i < positions; ++i) {
    const PlanarPoint at = RandomPosition(engine);
    for (std::size_t k = 0; k < copies; ++k)
      points.push_back(std::make_unique<Point25D>(Point25D{at.x, at.y, static_cast<double>(k % 50)}));
  }
  return points;
}

PointList DistinctPoints(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  std::uniform_real_distribution<double> height(0.0, 50.0);
  PointList points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const PlanarPoint at = RandomPosition(engine);
    points.push_back(std::make_unique<Point25D>(Point25D{at.x, at.y, height(engine)}));
  }
  return points;
}

void Build(benchmark::State& state, const PointList& points) {
  std::size_t vertices = 0, faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = std::make_unique<Mesh25D>();
    LoadMesh(*mesh, points);  // welding off: every copy a vertex
    state.ResumeTiming();
    CreateTinWithoutGrid(*mesh, 2u);
    state.PauseTiming();
    vertices = mesh->m_vertices.size();
    faces = mesh->m_faces.size();
    mesh.reset();
    state.ResumeTiming();
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  state.counters["faces"] = static_cast<double>(faces);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points.size()));
}

void RepeatedShots(benchmark::State& state) {
  Build(state, RepeatedStations(static_cast<std::size_t>(state.range(0)),
                                static_cast<std::size_t>(state.range(1)), 8));
}

void Distinct(benchmark::State& state) {
  Build(state, DistinctPoints(static_cast<std::size_t>(state.range(0)), 8));
}

class BoundReporter : public MedianReporter {
 public:
  void PrintBounds(const std::vector<std::pair<long, long>>& cases) const {
    std::printf("\n%10s %8s %14s %14s %8s %14s\n", "positions", "copies", "copies ms", "distinct ms", "ratio",
                "bound ms");
    for (const auto& [positions, copies] : cases) {
      const double repeated =
          Median("RepeatedShots/" + std::to_string(positions) + "/" + std::to_string(copies));
      const double distinct = Median("DistinctPoints/" + std::to_string(positions * copies));
      if (repeated == 0.0 || distinct == 0.0) continue;
      const double bound = 3.0 * distinct + 100.0;
      std::printf("%10ld %8ld %14.1f %14.1f %8.2f %14.1f %s\n", positions, copies, repeated, distinct,
                  repeated / distinct, bound, repeated <= bound ? "holds" : "EXCEEDED");
    }
  }
};

}  // namespace
}  // namespace varnelo::bench

int main(int argc, char** argv) {
  using namespace varnelo::bench;
  const std::vector<std::pair<long, long>> cases = {{100, 300}, {1000, 300}};
  auto* repeated = benchmark::RegisterBenchmark("RepeatedShots", RepeatedShots);
  auto* distinct = benchmark::RegisterBenchmark("DistinctPoints", Distinct);
  for (const auto& [positions, copies] : cases) {
    repeated->Args({positions, copies});
    distinct->Arg(positions * copies);
  }
  repeated->Unit(benchmark::kMillisecond);
  distinct->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BoundReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintBounds(cases);
  benchmark::Shutdown();
  return 0;
}
