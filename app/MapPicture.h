#pragma once

#include <cstdint>

#include "render/LabelFont.h"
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

// The map view's picture is the command line's (render/Scene.h), with its layers switched by
// the panel; these are its colours.
inline constexpr std::uint32_t kMapBackground = kSceneBackground;
inline constexpr std::uint32_t kMapPointColour = SceneOptions().m_pointColour;
inline constexpr std::uint32_t kMapPolylineColour = SceneOptions().m_polylineColour;
// Polylines that Generalize leaves alone (layer "ORIGINAL") are shown dimmed.
inline constexpr std::uint32_t kMapOriginalColour = SceneOptions().m_dimmedColour;
inline constexpr std::uint32_t kMapGridNodeColour = SceneOptions().m_gridNodeColour;
inline constexpr std::uint32_t kMapTinEdgeColour = SceneOptions().m_edgeColour;
inline constexpr std::uint32_t kMapContourColour = SceneOptions().m_contourColour;

// What the picture covers: the scene's extents (render/Scene.h) widened to the grid nodes.
SceneExtents MapSceneExtents(const Workspace& ws);

// What a fit shows whole: the picture's extents, or, while the TIN belongs to another drawing
// than the one loaded, the loaded points and polylines alone (with the TIN's heights, for
// the legend's room); all of it when nothing is loaded.
SceneExtents MapFitExtents(const Workspace& ws, const SceneExtents& picture, bool tinOfOtherData);

// What the map view keeps between redraws, each made from the workspace as it is now.
struct MapPictureData {
  const SceneExtents* m_extents = nullptr;   // MapSceneExtents; worked out anew when null
  const TinDrawing* m_tinDrawing = nullptr;  // the TIN's drawing copy; the mesh is drawn when null
  const PolylineList* m_contours = nullptr;  // contours over the TIN; none when null
  LabelFont* m_labelFont = nullptr;          // the legend's labels; the bar alone when null
  bool m_dimTin = false;                     // the TIN belongs to another drawing: washed out
};

// The scene's options for the switched-on layers.
SceneOptions MapSceneOptions(const Workspace& ws, const MapLayers& layers, const MapPictureData& data);

// Draws the switched-on layers of the workspace into the image, which takes the view's size:
// the scene of the command line (TIN, contours, grid nodes, polylines with the "ORIGINAL"
// layer dimmed below the others, points where they are legible, the legend while the TIN is
// shown).
void DrawMapPicture(const Workspace& ws, const MapLayers& layers, const View& view,
                    const MapPictureData& data, RgbaImage& image);

}  // namespace varnelo
