// DrawTin of the TIN of one million uniform random survey points (about two million faces)
// at 1600 x 1200, the view fitted to the data: the redraw of a map window showing it whole.
// The whole picture of varnelo-cli render at that size (the scene with its legend), and the
// PNG file it writes. Also the map view's cursor readout on that TIN: making its face
// locator, and a search.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench/processing/TinBenchSupport.h"
#include "render/DrawTin.h"
#include "render/FaceLocator.h"
#include "render/LabelFont.h"
#include "render/PngFile.h"
#include "render/Scene.h"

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

void DrawSceneFitted(benchmark::State& state) {
  const Mesh25D& mesh = SurveyTin();
  const PointList points;
  const PolylineList polylines;
  LabelFont font;
  SceneOptions options;
  if (font.Open(FindLabelFontFile(), 16)) options.m_labelFont = &font;
  const View view = FitScene(ExtentsOf(mesh, points, polylines), kWidth, kHeight, options);
  RgbaImage image;
  image.Reset(kWidth, kHeight, options.m_background);
  for (auto _ : state) {
    DrawScene(mesh, points, polylines, view, options, image);
    benchmark::DoNotOptimize(image.m_pixels.data());
  }
}

// Encoding dominates: the file is small next to what the disk takes in the time.
void WriteScenePng(benchmark::State& state) {
  const PointList points;
  const PolylineList polylines;
  const RgbaImage image = RenderFittedScene(SurveyTin(), points, polylines, kWidth, kHeight, SceneOptions());
  const std::string path = (std::filesystem::temp_directory_path() / "varnelo-render-bench.png").string();
  for (auto _ : state) {
    if (WritePng(path, image) != PngError::None) state.SkipWithError("cannot write the PNG file");
  }
  std::error_code error;
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, error));
  std::filesystem::remove(path, error);
}

BENCHMARK(DrawSceneFitted)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteScenePng)->Unit(benchmark::kMillisecond);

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
