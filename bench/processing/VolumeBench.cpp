// Volumes between two surfaces against the build of one of their TINs: two surveys of
// 1 000 000 points each over 10 km x 10 km of rolling ground (the second 300 m to the east
// and north, with other hills), built as TINs once; the measured step takes the two finished
// meshes, indexes their faces and measures fill and cut on their overlay. The
// ratio of the median times is printed after the runs.
//
//   volume_bench --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "bench/processing/MedianReporter.h"
#include "bench/processing/TinBenchSupport.h"
#include "processing/FaceIndex.h"
#include "processing/Volume.h"

namespace varnelo::bench {
namespace {

constexpr std::size_t kPoints = 1000000;

PointList Survey(std::uint64_t seed, double shift, double phase) {
  std::mt19937_64 engine(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  PointList points;
  points.reserve(kPoints);
  for (std::size_t i = 0; i < kPoints; ++i) {
    const double x = shift + 10000.0 * unit(engine);
    const double y = shift + 10000.0 * unit(engine);
    const double z = 300.0 + 100.0 * std::sin(x / 700.0 + phase) * std::cos(y / 900.0) + 0.1 * unit(engine);
    points.push_back(std::make_unique<Point25D>(Point25D{500000.0 + x, 5000000.0 + y, z}));
  }
  return points;
}

const PointList& TopPoints() {
  static const PointList points = Survey(4242, 0.0, 0.0);
  return points;
}

std::unique_ptr<Mesh25D> BuildMesh(const PointList& points) {
  auto mesh = std::make_unique<Mesh25D>();
  LoadMesh(*mesh, points);
  CreateTinWithoutGrid(*mesh, 12345u);
  return mesh;
}

void TinBuild(benchmark::State& state) {
  for (auto _ : state) {
    auto mesh = BuildMesh(TopPoints());
    benchmark::DoNotOptimize(mesh->m_faces.size());
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
  }
}

void Volumes(benchmark::State& state) {
  const auto top = BuildMesh(TopPoints());
  const auto base = BuildMesh(Survey(777, 300.0, 1.0));
  VolumeFigures figures;
  for (auto _ : state) {
    const VolumeIndexes indexes = IndexForVolumes(*top, base.get());
    NullProgressReporter progress;
    MeasureVolumes(*indexes.m_top, {indexes.m_base.get(), 0.0}, nullptr, progress, figures);
  }
  state.counters["fill_Mm3"] = figures.m_fill / 1e6;
  state.counters["cut_Mm3"] = figures.m_cut / 1e6;
  state.counters["region_km2"] = figures.m_regionArea / 1e6;
}

}  // namespace
}  // namespace varnelo::bench

int main(int argc, char** argv) {
  using namespace varnelo::bench;
  return RunAgainstTinBuild(argc, argv, &TinBuild, "Volumes", "volumes", &Volumes, 0.5);
}
