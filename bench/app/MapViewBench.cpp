// The map view's redraw after a zoom or pan at 1600 x 1200: one million survey points and
// their TIN (about two million faces), every layer that a first look shows (TIN with hill
// shading, points), the whole data in view and zoomed in to a quarter of its width.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/MapPicture.h"
#include "bench/processing/TinBenchSupport.h"

namespace varnelo::bench {
namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

const Workspace& SurveyWorkspace() {
  static const std::unique_ptr<Workspace> ws = [] {
    auto made = std::make_unique<Workspace>();
    made->m_points = SurveyPoints(1000000, 20240601);
    LoadMesh(made->m_mesh, made->m_points);
    CreateTinWithoutGrid(made->m_mesh, 12345u);
    return made;
  }();
  return *ws;
}

void RedrawMapPicture(benchmark::State& state, double zoom) {
  const Workspace& ws = SurveyWorkspace();
  const MapExtents extents = ExtentsOf(ws);
  View view = FitToExtents(extents.m_x.m_min, extents.m_y.m_min, extents.m_x.m_max, extents.m_y.m_max, kWidth,
                           kHeight, 16);
  view.ZoomAbout(0.5 * kWidth, 0.5 * kHeight, zoom);
  const MapRange heights = TinHeightRange(ws);
  const std::optional<ColourRamp> ramp(std::in_place, heights.m_min, heights.m_max);
  const MapLayers layers;
  RgbaImage image;
  for (auto _ : state) {
    DrawMapPicture(ws, layers, view, ramp, image);
    benchmark::DoNotOptimize(image.m_pixels.data());
  }
  state.counters["faces"] = static_cast<double>(ws.m_mesh.m_faces.size());
}

BENCHMARK_CAPTURE(RedrawMapPicture, whole, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RedrawMapPicture, zoomed_4x, 4.0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnelo::bench
