#pragma once

#include <cstdint>
#include <optional>

#include "render/ColourRamp.h"
#include "render/RgbaImage.h"
#include "render/Scene.h"
#include "render/TinDrawing.h"
#include "render/View.h"
#include "workspace/Workspace.h"

namespace varnelo {

// The layers of the map view that can be switched on and off.
struct MapLayers {
  bool m_points = true;
  bool m_polylines = true;
  bool m_tin = true;
  bool m_tinEdges = false;
  bool m_gridNodes = false;
  bool m_hillShade = true;
};

// Colours of the map view's picture: those of the command line's pictures (render/Scene.h),
// with the layers the map view adds.
inline constexpr std::uint32_t kMapBackground = kSceneBackground;
inline constexpr std::uint32_t kMapPointColour = PackRgba(20, 20, 20);
inline constexpr std::uint32_t kMapPolylineColour = PackRgba(200, 30, 30);
// Polylines that Generalize leaves alone (layer "ORIGINAL") are shown dimmed.
inline constexpr std::uint32_t kMapOriginalColour = PackRgba(225, 160, 160);
inline constexpr std::uint32_t kMapGridNodeColour = PackRgba(40, 90, 200);
inline constexpr std::uint32_t kMapTinEdgeColour = PackRgba(40, 40, 40);
inline constexpr std::uint32_t kMapContourColour = SceneOptions().m_contourColour;

// A box in the plane or along Z; empty while min > max.
struct MapRange {
  double m_min = 1.0;
  double m_max = -1.0;

  bool IsEmpty() const { return !(m_min <= m_max); }
  void Add(double value);
};

struct MapExtents {
  MapRange m_x;
  MapRange m_y;
};

// The plan extents of everything the workspace holds (points, polylines, TIN, grid nodes).
MapExtents ExtentsOf(const Workspace& ws);
// The heights of the TIN's vertices; empty without a TIN.
MapRange TinHeightRange(const Workspace& ws);

// Draws the switched-on layers of the workspace into the image, which takes the view's
// size: background, TIN (filled through the ramp, with or without its edges), grid nodes,
// contours when given, polylines (the "ORIGINAL" layer dimmed, below the others), points
// where they are few enough to tell apart. Without a ramp no TIN is filled. The TIN is drawn
// from its drawing copy where one is given (made from the workspace's mesh as it is now).
void DrawMapPicture(const Workspace& ws, const MapLayers& layers, const View& view,
                    const std::optional<ColourRamp>& ramp, RgbaImage& image,
                    const PolylineList* contours = nullptr, const TinDrawing* tinDrawing = nullptr);

}  // namespace varnelo
