// DrawTin of the TIN of one million uniform random survey points (about two million faces)
// at 1600 x 1200, the view fitted to the data: the redraw of a map window showing it whole.
// Also the map view's cursor readout on that TIN: making its face locator, and a search.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "bench/processing/TinBenchSupport.h"
#include "render/DrawTin.h"
#include "render/FaceLocator.h"

namespace varnelo::bench {
namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

const Mesh25D& SurveyTin() {
  static const std::unique_ptr<Mesh25D> mesh = [] {
    auto made = std::make_unique<Mesh25D>();
    LoadMesh(*made, SurveyPoints(1000000, 20240601));
    CreateTinWithoutGrid(*made, 12345u);
    return made;
  }();
  return *mesh;
}

void DrawTinFitted(benchmark::State& state, bool hillShade, bool helper) {
  const Mesh25D& mesh = SurveyTin();
  const View view = FitToExtents(mesh.m_minX, mesh.m_minY, mesh.m_maxX, mesh.m_maxY, kWidth, kHeight, 8);
  const ColourRamp ramp(mesh.m_minZ, mesh.m_maxZ);
  TinDrawOptions options;
  options.m_hillShade = hillShade;
  options.m_useHelperThread = helper;
  RgbaImage image;
  image.Reset(kWidth, kHeight, PackRgba(255, 255, 255));
  for (auto _ : state) {
    image.Fill(PackRgba(255, 255, 255));
    DrawTin(mesh, view, ramp, options, image);
    benchmark::DoNotOptimize(image.m_pixels.data());
  }
  state.counters["faces"] = static_cast<double>(mesh.m_faces.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * mesh.m_faces.size()));
}

BENCHMARK_CAPTURE(DrawTinFitted, shaded, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawTinFitted, plain, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawTinFitted, shaded_one_thread, true, false)->Unit(benchmark::kMillisecond);

void MakeFaceLocator(benchmark::State& state) {
  const Mesh25D& mesh = SurveyTin();
  for (auto _ : state) {
    FaceLocator locator(mesh);
    benchmark::DoNotOptimize(&locator);
  }
}

// Searches at random places over the data: the worst case for the last face found.
void LocateRandomPoints(benchmark::State& state) {
  const Mesh25D& mesh = SurveyTin();
  FaceLocator locator(mesh);
  std::mt19937 engine(5);
  std::uniform_real_distribution<double> along(0.0, 1.0);
  std::vector<WorldPoint> path;
  for (int i = 0; i < 4096; ++i) {
    path.push_back({mesh.m_minX + along(engine) * (mesh.m_maxX - mesh.m_minX),
                    mesh.m_minY + along(engine) * (mesh.m_maxY - mesh.m_minY)});
  }
  std::size_t next = 0;
  for (auto _ : state) {
    const WorldPoint& p = path[next++ % path.size()];
    benchmark::DoNotOptimize(locator.Locate(p.x, p.y));
  }
}

BENCHMARK(MakeFaceLocator)->Unit(benchmark::kMillisecond);
BENCHMARK(LocateRandomPoints)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varnelo::bench
