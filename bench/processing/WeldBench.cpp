#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>

#include "processing/Weld.h"
#include "tests/processing/WeldReference.h"

namespace varnelo {
namespace {

constexpr double kTolerance = 0.001;

// Survey points over 2 km x 2 km at survey offsets; every tenth point is followed by a
// near-duplicate within half the tolerance, which the welding drops.
const PointList& SurveyPoints(std::int64_t count) {
  static std::map<std::int64_t, PointList> cache;
  PointList& points = cache[count];
  if (!points.empty()) return points;
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> dx(0.0, 2000.0), z(100.0, 300.0), near(-0.0005, 0.0005);
  points.reserve(static_cast<std::size_t>(count));
  while (static_cast<std::int64_t>(points.size()) < count) {
    const double x = 500000.0 + dx(rng), y = 5000000.0 + dx(rng);
    points.push_back(std::make_unique<Point25D>(Point25D{x, y, z(rng)}));
    if (points.size() % 10 == 0 && static_cast<std::int64_t>(points.size()) < count) {
      points.push_back(std::make_unique<Point25D>(Point25D{x + near(rng), y + near(rng), z(rng)}));
    }
  }
  return points;
}

// Welds the points into a fresh mesh each iteration with `weld`, the product's or the plain
// scan; reports the vertices kept and the points welded.
template <typename WeldFunction>
void RunWeld(benchmark::State& state, const PointList& points, WeldFunction weld) {
  std::size_t vertices = 0;
  for (auto _ : state) {
    Mesh25D mesh;
    weld(mesh, kTolerance, points, true);
    vertices = mesh.m_vertices.size();
    benchmark::DoNotOptimize(mesh.m_maxX);
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

void BM_Weld(benchmark::State& state) {
  RunWeld(state, SurveyPoints(state.range(0)), WeldPoints);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Weld)->RangeMultiplier(4)->Range(1000, 16000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The plain scan, for the scaling comparison at the small sizes.
void BM_WeldPlainScan(benchmark::State& state) {
  RunWeld(state, SurveyPoints(state.range(0)), reference::WeldPoints);
}
BENCHMARK(BM_WeldPlainScan)->RangeMultiplier(4)->Range(1000, 16000)->Unit(benchmark::kMillisecond);

// Dense data: a lattice at 1.5 tolerances, so nearly every cell around a point is occupied,
// plus a jittered copy of every point that welds onto the lattice.
const PointList& DenseLattice(std::int64_t count) {
  static std::map<std::int64_t, PointList> cache;
  PointList& points = cache[count];
  if (!points.empty()) return points;
  std::mt19937_64 rng(43);
  std::uniform_real_distribution<double> jitter(-0.0004, 0.0004);
  const auto side = static_cast<std::int64_t>(std::sqrt(static_cast<double>(count / 2)));
  for (std::int64_t i = 0; i < side; ++i) {
    for (std::int64_t j = 0; j < side; ++j) {
      const double x = 500000.0 + 0.0015 * static_cast<double>(i),
                   y = 5000000.0 + 0.0015 * static_cast<double>(j);
      points.push_back(std::make_unique<Point25D>(Point25D{x, y, 1.0}));
      points.push_back(std::make_unique<Point25D>(Point25D{x + jitter(rng), y + jitter(rng), 2.0}));
    }
  }
  return points;
}

void BM_WeldDense(benchmark::State& state) {
  RunWeld(state, DenseLattice(state.range(0)), WeldPoints);
}
BENCHMARK(BM_WeldDense)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnelo
