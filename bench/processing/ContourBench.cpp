// Contours of a TIN against the TIN's own build: 1 000 000 survey points over 10 km x
// 10 km on rolling ground about 200 m high with a little noise, contours every metre
// (about 200 levels). The ratio of the median times is printed after the runs.
//
//   contour_bench --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/processing/MedianReporter.h"
#include "bench/processing/TinBenchSupport.h"
#include "processing/Contours.h"

namespace varnelo::bench {
namespace {

constexpr std::size_t kPoints = 1000000;

PointList RollingGround(std::size_t count) {
  std::mt19937_64 engine(4242);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  PointList points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double x = 10000.0 * unit(engine);
    const double y = 10000.0 * unit(engine);
    const double z = 300.0 + 100.0 * std::sin(x / 700.0) * std::cos(y / 900.0) + 0.1 * unit(engine);
    points.push_back(std::make_unique<Point25D>(Point25D{500000.0 + x, 5000000.0 + y, z}));
  }
  return points;
}

const PointList& Ground() {
  static const PointList points = RollingGround(kPoints);
  return points;
}

void TinBuild(benchmark::State& state) {
  for (auto _ : state) {
    auto mesh = std::make_unique<Mesh25D>();
    LoadMesh(*mesh, Ground());
    CreateTinWithoutGrid(*mesh, 12345u);
    benchmark::DoNotOptimize(mesh->m_faces.size());
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
  }
}

void Contours(benchmark::State& state) {
  Mesh25D mesh;
  LoadMesh(mesh, Ground());
  CreateTinWithoutGrid(mesh, 12345u);
  std::size_t lines = 0;
  std::size_t vertices = 0;
  for (auto _ : state) {
    const ContourResult result = TraceContours(mesh, {1.0, 0.0});
    lines = result.m_lines.size();
    vertices = 0;
    for (const ContourLine& line : result.m_lines) vertices += line.m_vertices.size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["vertices"] = static_cast<double>(vertices);
}

}  // namespace
}  // namespace varnelo::bench

int main(int argc, char** argv) {
  using namespace varnelo::bench;
  return RunAgainstTinBuild(argc, argv, &TinBuild, "Contours", "contours", &Contours, 0.25);
}
