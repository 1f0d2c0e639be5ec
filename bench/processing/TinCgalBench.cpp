// Our weld + CreateTin + CleanupTin against CGAL's Delaunay triangulation on the same uniform
// random survey points: CGAL's Delaunay hierarchy with the points inserted one by one in
// random order, and CGAL's range insert (spatially sorted). The ratios of the median real
// times are printed after the runs.
//
// On a machine whose speed drifts, run the contenders by turns, a few times each:
//   tin_cgal_bench --benchmark_filter=/1000000 --benchmark_repetitions=3
//                  --benchmark_enable_random_interleaving=true      (one line)

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_hierarchy_2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/processing/MedianReporter.h"
#include "bench/processing/TinBenchSupport.h"
#include "processing/Weld.h"

namespace varnelo::bench {
namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using HierarchyVb = CGAL::Triangulation_hierarchy_vertex_base_2<CGAL::Triangulation_vertex_base_2<Kernel>>;
using HierarchyTds = CGAL::Triangulation_data_structure_2<HierarchyVb>;
using Delaunay = CGAL::Delaunay_triangulation_2<Kernel, HierarchyTds>;
using DelaunayHierarchy = CGAL::Triangulation_hierarchy_2<Delaunay>;
using PlainDelaunay = CGAL::Delaunay_triangulation_2<Kernel>;

constexpr std::uint64_t kPointSeed = 20240601;

std::vector<Kernel::Point_2> CgalPoints(std::size_t count, bool shuffled) {
  const PointList points = SurveyPoints(count, kPointSeed);
  std::vector<Kernel::Point_2> out;
  out.reserve(count);
  for (const auto& p : points) out.emplace_back(p->x, p->y);
  if (shuffled) std::shuffle(out.begin(), out.end(), std::mt19937_64(777));
  return out;
}

// The whole Create step on loaded points: welding (tolerance 0.001), CreateTin, CleanupTin.
void Ours(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const PointList points = SurveyPoints(count, kPointSeed);
  for (auto _ : state) {
    auto mesh = std::make_unique<Mesh25D>();
    WeldPoints(*mesh, 0.001, points, true);
    CreateTinWithoutGrid(*mesh, 12345u);
    benchmark::DoNotOptimize(mesh->m_faces.size());
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
  }
}

void CgalHierarchyOneByOne(benchmark::State& state) {
  const auto points = CgalPoints(static_cast<std::size_t>(state.range(0)), true);
  for (auto _ : state) {
    auto dt = std::make_unique<DelaunayHierarchy>();
    for (const auto& p : points) dt->insert(p);
    benchmark::DoNotOptimize(dt->number_of_faces());
    state.PauseTiming();
    dt.reset();
    state.ResumeTiming();
  }
}

void CgalRangeInsert(benchmark::State& state) {
  const auto points = CgalPoints(static_cast<std::size_t>(state.range(0)), false);
  for (auto _ : state) {
    auto dt = std::make_unique<PlainDelaunay>();
    dt->insert(points.begin(), points.end());
    benchmark::DoNotOptimize(dt->number_of_faces());
    state.PauseTiming();
    dt.reset();
    state.ResumeTiming();
  }
}

// Keeps the real time of every run to print the ratios at the end.
class RatioReporter : public MedianReporter {
 public:
  void PrintRatios(const std::vector<long>& sizes) const {
    std::printf("\n%10s %12s %12s %12s %14s %14s\n", "points", "ours ms", "hierarchy ms", "range ms",
                "ours/hierarchy", "ours/range");
    for (long n : sizes) {
      const std::string arg = "/" + std::to_string(n);
      const double ours = Median("Ours" + arg);
      const double hierarchy = Median("CgalHierarchyOneByOne" + arg);
      const double range = Median("CgalRangeInsert" + arg);
      if (ours == 0.0 || hierarchy == 0.0 || range == 0.0) continue;
      std::printf("%10ld %12.1f %12.1f %12.1f %14.2f %14.2f\n", n, ours, hierarchy, range, ours / hierarchy,
                  ours / range);
    }
  }
};

}  // namespace
}  // namespace varnelo::bench

int main(int argc, char** argv) {
  using namespace varnelo::bench;
  const std::vector<long> sizes = {10000, 100000, 1000000};
  for (auto [name, fn] :
       {std::pair{"Ours", &Ours}, std::pair{"CgalHierarchyOneByOne", &CgalHierarchyOneByOne},
        std::pair{"CgalRangeInsert", &CgalRangeInsert}}) {
    auto* b = benchmark::RegisterBenchmark(name, fn);
    for (long n : sizes) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(sizes);
  benchmark::Shutdown();
  return 0;
}
