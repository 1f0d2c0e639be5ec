/*
 * Puts the terrain model, points, polylines and legend together into one picture. The data's
 * extents lead to a view that fits them, and the view and the extents then drive the drawing,
 * layer by layer, with later layers covering earlier ones. Fitting and drawing ask the same
 * question about whether a legend is shown, so room is kept free exactly when one is drawn,
 * provided both get the same extents and options. Nothing is kept between calls: the caller holds
 * the image, the options and whatever the options point to.
 */
#include "render/Scene.h"

#include <algorithm>

#include "render/ColourRamp.h"
#include "render/DrawPoints.h"
#include "render/DrawPolylines.h"
#include "render/DrawTin.h"

namespace varnelo {
namespace {

void Include(SceneExtents& extents, double x, double y) {
  extents.m_minX = std::min(extents.m_minX, x);
  extents.m_minY = std::min(extents.m_minY, y);
  extents.m_maxX = std::max(extents.m_maxX, x);
  extents.m_maxY = std::max(extents.m_maxY, y);
}

// The height comparison is false for a range that was never filled, with its minimum above its
// maximum, and for NaN, so no legend is made for a range without meaning.
bool ShowsLegend(const SceneExtents& extents, const SceneOptions& options) {
  return options.m_drawLegend && options.m_drawTin && extents.m_hasTin && extents.m_minZ <= extents.m_maxZ;
}

void DrawScenePolylines(const PolylineList& polylines, const View& view, const SceneOptions& options,
                        RgbaImage& image) {
  if (options.m_dimmedLayer == nullptr) {
    DrawPolylines(polylines, view, options.m_polylineColour, image);
    return;
  }
  const auto dimmed = [&options](const Polyline25D& p) { return p.m_layer == options.m_dimmedLayer; };
  // Two passes over the same list, so that the dimmed layer lies beneath the others whatever the
  // list's order. Each pass gives colour 0 to the polylines that belong to the other one and
  // relies on DrawPolylines leaving those out.
  DrawPolylines(
      polylines, view, [&](const Polyline25D& p) { return dimmed(p) ? options.m_dimmedColour : 0u; }, image);
  DrawPolylines(
      polylines, view, [&](const Polyline25D& p) { return dimmed(p) ? 0u : options.m_polylineColour; },
      image);
}

// How far a dimmed TIN is washed out toward the background, in 256ths.
constexpr std::uint32_t kDimWash = 160;

// Each channel keeps 96/256 of its own value and takes 160/256 of the background's: 40 over 222
// becomes (3840 + 35520) / 256 = 153. Alpha stays the pixel's own. Washing a pixel twice fades it
// twice.
std::uint32_t Washed(std::uint32_t pixel, std::uint32_t background) {
  const auto mix = [](std::uint32_t a, std::uint32_t b) {
    return (a * (256 - kDimWash) + b * kDimWash) / 256;
  };
  return PackRgba(mix(RedOf(pixel), RedOf(background)), mix(GreenOf(pixel), GreenOf(background)),
                  mix(BlueOf(pixel), BlueOf(background)), AlphaOf(pixel));
}

// Washes out every pixel of columns [x0, x1) and rows [y0, y1) that is not the background.
void WashOut(RgbaImage& image, std::uint32_t background, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image.m_width);
  y1 = std::min(y1, image.m_height);
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row =
        &image.m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.m_width)];
    for (int x = x0; x < x1; ++x) {
      // Background pixels can be skipped because mixing a colour with itself gives the same
      // colour.
      if (row[x] != background) row[x] = Washed(row[x], background);
    }
  }
}

}  // namespace

// Every vertex in the mesh's list counts, whether or not a face uses it, and its pointer must not
// be null. Heights of points and polylines are left out, so they do not stretch the colour ramp.
// With no data at all the extents keep their reset values.
SceneExtents ExtentsOf(const Mesh25D& mesh, const PointList& points, const PolylineList& polylines) {
  SceneExtents extents;
  for (const Vertex25D* v : mesh.m_vertices) {
    Include(extents, v->x, v->y);
    extents.m_minZ = std::min(extents.m_minZ, v->z);
    extents.m_maxZ = std::max(extents.m_maxZ, v->z);
  }
  extents.m_hasTin = !mesh.m_faces.empty();
  for (const auto& point : points) Include(extents, point->x, point->y);
  for (const auto& polyline : polylines) {
    for (const Vector3& v : polyline->m_vertices) Include(extents, v.x, v.y);
  }
  return extents;
}

// An image 1000 pixels high gets a bar 20 wide and 400 high; the limits keep the bar visible in
// small images and modest in very tall ones.
LegendStyle SceneLegendStyle(int height) {
  LegendStyle style;
  style.m_barWidth = std::clamp(height / 50, 8, 28);
  style.m_barHeight = std::clamp(height * 2 / 5, 20, 600);
  return style;
}

int SceneLabelPixels(int height) {
  return std::clamp(height / 75, 10, 20);
}

View FitScene(const SceneExtents& extents, int width, int height, const SceneOptions& options) {
  if (!ShowsLegend(extents, options)) {
    return FitToExtents(extents.m_minX, extents.m_minY, extents.m_maxX, extents.m_maxY, width, height,
                        options.m_margin);
  }
  // The data is fitted beside the legend, then the view widened to the whole image with the
  // data kept where it was.
  const LegendSize legend =
      MeasureLegend(extents.m_minZ, extents.m_maxZ, SceneLegendStyle(height), options.m_labelFont);
  // The legend may take at most a third of the width, so a narrow image still has room for the
  // data: at 300 pixels the room is 100 or less.
  const int room = std::min(legend.m_width + options.m_margin, std::max(width / 3, 0));
  View view = FitToExtents(extents.m_minX, extents.m_minY, extents.m_maxX, extents.m_maxY, width - room,
                           height, options.m_margin);
  // Negative widths count as 0, as they do in RgbaImage::Reset, so that the view and an image of
  // the same requested size agree when DrawScene compares them.
  view.m_width = std::max(width, 0);
  // Widening moves the image's middle to the right by half the room, so the centre must move by as
  // much on the ground. With 1200 pixels and a room of 100, the data was fitted around pixel 550;
  // the new middle is 600, and moving the centre by 50 pixels' worth of metres leaves the data at
  // 550.
  view.m_centreX += 0.5 * room * view.m_metresPerPixel;
  return view;
}

bool DrawScene(const Mesh25D& mesh, const PointList& points, const PolylineList& polylines, const View& view,
               const SceneOptions& options, RgbaImage& image) {
  if (image.m_width != view.m_width || image.m_height != view.m_height) return false;
  image.Fill(options.m_background);
  // Extents given by the caller are taken as they are, so they must be worked out again whenever
  // the data changes. The ramp, the legend and the test for a TIN all depend on them.
  const SceneExtents extents =
      options.m_extents != nullptr ? *options.m_extents : ExtentsOf(mesh, points, polylines);
  const ColourRamp ramp(extents.m_minZ, extents.m_maxZ);
  if (extents.m_hasTin && (options.m_drawTin || options.m_drawEdges)) {
    TinDrawOptions tin;
    tin.m_fillFaces = options.m_drawTin;
    tin.m_hillShade = options.m_hillShade;
    tin.m_drawEdges = options.m_drawEdges;
    tin.m_edgeColour = options.m_edgeColour;
    tin.m_useHelperThread = options.m_useHelperThread;
    // The drawing copy is used without comparing its revision to the mesh's; keeping the two in
    // step is up to the caller.
    if (options.m_tinDrawing != nullptr) {
      DrawTin(*options.m_tinDrawing, view, ramp, tin, image);
    } else {
      DrawTin(mesh, view, ramp, tin, image);
    }
    // Nothing but the TIN is drawn yet.
    if (options.m_dimTin) WashOut(image, options.m_background, 0, 0, image.m_width, image.m_height);
  }
  if (options.m_contours != nullptr) DrawPolylines(*options.m_contours, view, options.m_contourColour, image);
  if (options.m_gridNodes != nullptr)
    DrawPoints(*options.m_gridNodes, view, options.m_gridNodeColour, 1, image);
  if (options.m_drawPolylines) DrawScenePolylines(polylines, view, options, image);
  // The test covers the whole list at once: either all the points are passed on for drawing or
  // none are.
  if (options.m_drawPoints && PointsAreLegible(points, view, options.m_pointSize)) {
    DrawPoints(points, view, options.m_pointColour, options.m_pointSize, image);
  }
  // The legend comes last so that no data covers it, and it uses the same ramp and height range as
  // the faces.
  if (ShowsLegend(extents, options)) {
    const LegendStyle style = SceneLegendStyle(image.m_height);
    const int right = image.m_width - options.m_margin;
    DrawLegend(image, ramp, extents.m_minZ, extents.m_maxZ, right, options.m_margin, style,
               options.m_labelFont);
    if (options.m_dimTin) {
      // The legend is drawn after the TIN was washed out, so it needs a wash of its own. Measuring
      // with the same range, style and font gives the box to treat, set against the right and top
      // margins.
      const LegendSize size = MeasureLegend(extents.m_minZ, extents.m_maxZ, style, options.m_labelFont);
      WashOut(image, options.m_background, right - size.m_width, options.m_margin, right,
              options.m_margin + size.m_height);
    }
  }
  return true;
}

RgbaImage RenderFittedScene(const Mesh25D& mesh, const PointList& points, const PolylineList& polylines,
                            int width, int height, const SceneOptions& options) {
  RgbaImage image;
  image.Reset(width, height, options.m_background);
  // The fit works out the extents from the data even when the options carry some; DrawScene then
  // uses those of the options if they are given.
  const View view = FitScene(ExtentsOf(mesh, points, polylines), width, height, options);
  DrawScene(mesh, points, polylines, view, options, image);
  return image;
}

}  // namespace varnelo
