// CreateTin + CleanupTin of uniform random survey points (welding off), and the whole
// Create step with welding. Sizes above one million run only with VARNELO_BENCH_LARGE=1. The peak_rss_MiB
// counter is the process's peak so far: run one size alone (--benchmark_filter) to read the peak of that
// size.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/processing/TinBenchSupport.h"
#include "processing/Grid.h"
#include "processing/TinBuilder.h"
#include "processing/Weld.h"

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
    CreateTinWithoutGrid(*mesh, 12345u);
    faces = mesh->m_faces.size();
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
  }
  state.counters["faces"] = static_cast<double>(faces);
  state.counters["peak_rss_MiB"] = PeakRssMiB();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// The whole Create step on loaded points: welding (tolerance 0.001), CreateTin, CleanupTin.
void WeldCreateTinSurvey(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const PointList points = SurveyPoints(count, 20240601);
  std::size_t vertices = 0;
  for (auto _ : state) {
    auto mesh = std::make_unique<Mesh25D>();
    WeldPoints(*mesh, 0.001, points, true);
    CreateTinWithoutGrid(*mesh, 12345u);
    vertices = mesh->m_vertices.size();
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  state.counters["peak_rss_MiB"] = PeakRssMiB();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// The vertices of `count` random survey points inserted one by one in their order, without
// the cleanup: the history stays complete for searches.
struct BuiltHistory {
  Mesh25D mesh;
  std::unique_ptr<TinBuilder> builder;

  explicit BuiltHistory(std::size_t count) {
    LoadMesh(mesh, SurveyPoints(count, 20240601));
    std::vector<Vertex25D*> vertices;
    vertices.swap(mesh.m_vertices);
    builder = std::make_unique<TinBuilder>(mesh);
    for (Vertex25D* v : vertices) builder->Insert(v);
  }
};

// Point location alone: a history of 200,000 random survey points, searched at the nodes
// of a 1000 x 1000 grid over the data, row by row as the grid does.
void LocateGridNodes(benchmark::State& state) {
  const BuiltHistory built(200000);
  const TinBuilder& builder = *built.builder;
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (int row = 0; row < 1000; ++row) {
      for (int column = 0; column < 1000; ++column) {
        found += builder.Hierarchy().Locate(500000.0 + 10.0 * column, 5000000.0 + 10.0 * row).has_value();
      }
    }
  }
  state.counters["found"] = static_cast<double>(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1000000);
}

// The grid step as the CLI runs it: a 1000 x 1000 grid at 10 m over a history of 1,000,000
// random survey points (both samplers when there are two processors).
void SampleGrid(benchmark::State& state) {
  BuiltHistory built(1000000);
  NullProgressReporter progress;
  std::size_t nodes = 0;
  for (auto _ : state) {
    GridRequest request;
    request.resolution = 10.0;
    request.lowerLeft = {500000.0, 5000000.0, 0.0};
    request.upperRight = {510000.0, 5010000.0, 0.0};
    GridResults grid;
    CreateGrid(built.mesh, built.builder->Hierarchy(), request, grid, progress);
    nodes = grid.points.size();
    state.PauseTiming();
    grid.points.clear();
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * nodes));
}

}  // namespace
}  // namespace varnelo::bench

int main(int argc, char** argv) {
  using varnelo::bench::CreateTinSurvey;
  using varnelo::bench::WeldCreateTinSurvey;
  benchmark::RegisterBenchmark("CreateTinSurvey", CreateTinSurvey)
      ->Arg(10000)
      ->Arg(100000)
      ->Arg(1000000)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LocateGridNodes", varnelo::bench::LocateGridNodes)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SampleGrid", varnelo::bench::SampleGrid)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("WeldCreateTinSurvey", WeldCreateTinSurvey)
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
