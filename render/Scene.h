#pragma once

#include <cstdint>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"
#include "render/LabelFont.h"
#include "render/Legend.h"
#include "render/RgbaImage.h"
#include "render/TinDrawing.h"
#include "render/View.h"

namespace varnelo {

// A pale blue-grey: the ramp's colours run from blue-green to white, and none of them is it.
inline constexpr std::uint32_t kSceneBackground = PackRgba(222, 227, 234);

struct SceneExtents;

// How the picture of a workspace's data is drawn: the command line's picture with the
// defaults, the map view's with its layer switches.
struct SceneOptions {
  bool m_drawTin = true;  // the TIN's faces; without them its edges, when asked, are drawn alone
  bool m_hillShade = true;
  bool m_drawEdges = false;
  bool m_drawPolylines = true;
  bool m_drawPoints = true;  // where they are legible (PointsAreLegible)
  bool m_drawLegend = true;  // only where the TIN's faces are drawn
  // A TIN that belongs to other data than the points and polylines shown: its faces, edges and
  // legend are washed out toward the background, the rest is drawn as always.
  bool m_dimTin = false;
  std::uint32_t m_background = kSceneBackground;
  std::uint32_t m_edgeColour = PackRgba(40, 40, 40);
  std::uint32_t m_polylineColour = PackRgba(200, 30, 30);
  std::uint32_t m_pointColour = PackRgba(20, 20, 20);
  // Contour lines drawn over the TIN, under the polylines; none when null. A ring is drawn
  // closed only when its list ends where it starts.
  const PolylineList* m_contours = nullptr;
  std::uint32_t m_contourColour = PackRgba(95, 60, 30);
  // Polylines of this layer go first, in their own paler colour, so that the others are drawn
  // over them; none is set apart when null.
  const char* m_dimmedLayer = nullptr;
  std::uint32_t m_dimmedColour = PackRgba(225, 160, 160);
  // Grid nodes drawn one pixel each over the TIN and the contours; none when null.
  const PointList* m_gridNodes = nullptr;
  std::uint32_t m_gridNodeColour = PackRgba(40, 90, 200);
  // The mesh's drawing copy, made from it as it is now: drawn instead of the mesh when given.
  const TinDrawing* m_tinDrawing = nullptr;
  // ExtentsOf the data when the caller keeps them (a redraw need not read the data again for
  // them); worked out anew when null.
  const SceneExtents* m_extents = nullptr;
  int m_pointSize = 3;
  int m_margin = 16;  // pixels kept free around the data and the legend by a fit
  // The legend's labels; without an open font the legend's bar stands alone.
  LabelFont* m_labelFont = nullptr;
  bool m_useHelperThread = true;
};

// What the scene covers: the plan extents of the TIN's vertices, the points and the polyline
// vertices together, and the height range of the TIN's vertices, which the ramp spans.
struct SceneExtents {
  double m_minX = Mesh25D::kResetMin;
  double m_minY = Mesh25D::kResetMin;
  double m_maxX = Mesh25D::kResetMax;
  double m_maxY = Mesh25D::kResetMax;
  double m_minZ = Mesh25D::kResetMin;
  double m_maxZ = Mesh25D::kResetMax;
  bool m_hasTin = false;  // the mesh has faces

  bool IsEmpty() const { return !(m_minX <= m_maxX); }
};

SceneExtents ExtentsOf(const Mesh25D& mesh, const PointList& points, const PolylineList& polylines);

// The legend's bar sized for an image of this height.
LegendStyle SceneLegendStyle(int height);
// The height of the legend's labels in pixels for an image this tall: readable at the
// default size, not crowding a small one.
int SceneLabelPixels(int height);

// The view of a width x height image that shows the scene whole and as large as fits, with
// the options' margin on every side and, when a legend is drawn, its room on the right kept
// free.
View FitScene(const SceneExtents& extents, int width, int height, const SceneOptions& options);

// Draws the scene as the view shows it over the background: the TIN's faces in the ramp's
// colours over the TIN's height range (hill-shaded, with their edges when asked), the
// contours and grid nodes when given, the polylines (a dimmed layer first), the points where
// they are legible and, where faces are drawn, the legend in the top-right corner. False, and
// nothing drawn, when the image is not the view's size.
bool DrawScene(const Mesh25D& mesh, const PointList& points, const PolylineList& polylines, const View& view,
               const SceneOptions& options, RgbaImage& image);

// The whole scene in a width x height image: FitScene and then DrawScene.
RgbaImage RenderFittedScene(const Mesh25D& mesh, const PointList& points, const PolylineList& polylines,
                            int width, int height, const SceneOptions& options);

}  // namespace varnelo
