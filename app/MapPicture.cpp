#include "app/MapPicture.h"

#include <cmath>

#include "render/DrawPoints.h"
#include "render/DrawPolylines.h"
#include "render/DrawTin.h"
#include "render/LineRaster.h"
#include "render/Scene.h"
#include "workspace/GeneralizeAction.h"

namespace varnelo {

namespace {

// A million points of three pixels each would cover the picture: large sets get one pixel.
constexpr std::size_t kLargePointSet = 100000;

int PointSize(std::size_t count) {
  return count < kLargePointSet ? 3 : 1;
}

void AddPoints(const PointList& points, MapExtents& extents) {
  for (const auto& p : points) {
    extents.m_x.Add(p->x);
    extents.m_y.Add(p->y);
  }
}

// The sides of every face without the fill, which DrawTin always makes.
void DrawTinEdges(const Mesh25D& mesh, const View& view, RgbaImage& image) {
  for (const Face25D* face : mesh.m_faces) {
    PixelPoint corners[3];
    for (int i = 0; i < 3; ++i) corners[i] = view.WorldToPixel(face->m_v[i]->x, face->m_v[i]->y);
    for (int i = 0; i < 3; ++i)
      DrawLine(image, corners[i], corners[(i + 1) % 3], kMapTinEdgeColour, 0, image.m_height);
  }
}

}  // namespace

void MapRange::Add(double value) {
  if (!std::isfinite(value)) return;
  if (IsEmpty()) {
    m_min = m_max = value;
    return;
  }
  m_min = std::min(m_min, value);
  m_max = std::max(m_max, value);
}

MapExtents ExtentsOf(const Workspace& ws) {
  // What a picture of the command line covers, and the grid nodes besides.
  const SceneExtents scene = ExtentsOf(ws.m_mesh, ws.m_points, ws.m_polylines);
  MapExtents extents;
  if (!scene.IsEmpty()) {
    for (const double x : {scene.m_minX, scene.m_maxX}) extents.m_x.Add(x);
    for (const double y : {scene.m_minY, scene.m_maxY}) extents.m_y.Add(y);
  }
  AddPoints(ws.m_gridPoints, extents);
  return extents;
}

MapRange TinHeightRange(const Workspace& ws) {
  MapRange range;
  if (ws.m_mesh.m_faces.empty()) return range;
  const SceneExtents scene = ExtentsOf(ws.m_mesh, PointList{}, PolylineList{});
  range.Add(scene.m_minZ);
  range.Add(scene.m_maxZ);
  return range;
}

void DrawMapPicture(const Workspace& ws, const MapLayers& layers, const View& view,
                    const std::optional<ColourRamp>& ramp, RgbaImage& image, const PolylineList* contours,
                    const TinDrawing* tinDrawing) {
  image.Reset(view.m_width, view.m_height, kMapBackground);
  const Mesh25D& mesh = ws.m_mesh;
  if (layers.m_tin && ramp) {
    TinDrawOptions options;
    options.m_hillShade = layers.m_hillShade;
    options.m_drawEdges = layers.m_tinEdges;
    options.m_edgeColour = kMapTinEdgeColour;
    if (tinDrawing != nullptr) {
      DrawTin(*tinDrawing, view, *ramp, options, image);
    } else {
      DrawTin(mesh, view, *ramp, options, image);
    }
  } else if (layers.m_tinEdges) {
    DrawTinEdges(mesh, view, image);
  }
  if (contours != nullptr) DrawPolylines(*contours, view, kMapContourColour, image);
  if (layers.m_gridNodes) DrawPoints(ws.m_gridPoints, view, kMapGridNodeColour, 1, image);
  if (layers.m_polylines) {
    // The originals go first, so that the generalized lines are drawn over them.
    const auto isOriginal = [](const Polyline25D& p) { return p.m_layer == kOriginalLayer; };
    DrawPolylines(
        ws.m_polylines, view, [&](const Polyline25D& p) { return isOriginal(p) ? kMapOriginalColour : 0u; },
        image);
    DrawPolylines(
        ws.m_polylines, view, [&](const Polyline25D& p) { return isOriginal(p) ? 0u : kMapPolylineColour; },
        image);
  }
  const int pointSize = PointSize(ws.m_points.size());
  if (layers.m_points && PointsAreLegible(ws.m_points, view, pointSize)) {
    DrawPoints(ws.m_points, view, kMapPointColour, pointSize, image);
  }
}

}  // namespace varnelo
