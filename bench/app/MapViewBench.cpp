// The map view's redraw after a zoom or pan at 1600 x 1200: one million survey points and
// their TIN (about two million faces), every layer that a first look shows (TIN with hill
// shading, points), the whole data in view and zoomed in to a quarter of its width. The view
// draws the TIN from its drawing copy, made once per new TIN: the time to make it, and the
// redraw straight from the mesh for comparison.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/MapPicture.h"
#include "bench/processing/TinBenchSupport.h"
#include "render/Scene.h"

namespace varnelo::bench {
namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

double s_tinBuildSeconds = 0.0;

const Workspace& SurveyWorkspace() {
  static const std::unique_ptr<Workspace> ws = [] {
    auto made = std::make_unique<Workspace>();
    made->m_points = SurveyPoints(1000000, 20240601);
    const auto start = std::chrono::steady_clock::now();
    LoadMesh(made->m_mesh, made->m_points);
    CreateTinWithoutGrid(made->m_mesh, 12345u);
    s_tinBuildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return made;
  }();
  return *ws;
}

double SurveyTinBuildSeconds() {
  SurveyWorkspace();
  return s_tinBuildSeconds;
}

const TinDrawing& SurveyTinDrawing() {
  static const TinDrawing drawing = MakeTinDrawing(SurveyWorkspace().m_mesh);
  return drawing;
}

// helped: as the view draws, the lower half of the TIN on a helper thread where the second
// processor is free; off, all of it on the calling thread, whose CPU time is then the whole
// cost of the redraw, which the load of a shared machine does not hide.
void RedrawMapPicture(benchmark::State& state, double zoom, bool fromCopy, bool helped = true) {
  const Workspace& ws = SurveyWorkspace();
  // What the view keeps between redraws.
  const SceneExtents extents = MapSceneExtents(ws);
  LabelFont font;
  MapPictureData data;
  data.m_extents = &extents;
  data.m_tinDrawing = fromCopy ? &SurveyTinDrawing() : nullptr;
  if (font.Open(FindLabelFontFile(), SceneLabelPixels(kHeight))) data.m_labelFont = &font;
  const MapLayers layers;
  View view = FitScene(extents, kWidth, kHeight, MapSceneOptions(ws, layers, data));
  view.ZoomAbout(0.5 * kWidth, 0.5 * kHeight, zoom);
  SceneOptions alone = MapSceneOptions(ws, layers, data);
  alone.m_useHelperThread = false;
  RgbaImage image;
  image.Reset(kWidth, kHeight, 0);
  for (auto _ : state) {
    if (helped) {
      DrawMapPicture(ws, layers, view, data, image);
    } else {
      DrawScene(ws.m_mesh, ws.m_points, ws.m_polylines, view, alone, image);
    }
    benchmark::DoNotOptimize(image.m_pixels.data());
  }
  state.counters["faces"] = static_cast<double>(ws.m_mesh.m_faces.size());
}

BENCHMARK_CAPTURE(RedrawMapPicture, whole, 1.0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawMapPicture, zoomed_4x, 4.0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawMapPicture, whole_one_thread, 1.0, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawMapPicture, whole_from_mesh, 1.0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawMapPicture, zoomed_4x_from_mesh, 4.0, false)->Unit(benchmark::kMillisecond);

// What a new TIN costs the view before its first redraw; beside the build of the TIN itself
// (timed once here, as the workspace is made).
void MakeDrawingCopy(benchmark::State& state) {
  const Workspace& ws = SurveyWorkspace();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const TinDrawing drawing = MakeTinDrawing(ws.m_mesh);
    bytes = drawing.MemoryBytes();
    benchmark::DoNotOptimize(drawing.m_faces.data());
  }
  state.counters["MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["tin_build_s"] = SurveyTinBuildSeconds();
}

BENCHMARK(MakeDrawingCopy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnelo::bench
