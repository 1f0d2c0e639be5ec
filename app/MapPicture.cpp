/*
 * Gathers the workspace, the layer switches and the data kept between redraws into one DrawScene
 * call. The two extents functions stand apart from the drawing: one measures what there is to
 * draw, the other picks what a fit should show, and the measured extents come back in through
 * MapPictureData.
 */
#include "app/MapPicture.h"

#include <algorithm>

#include "workspace/GeneralizeAction.h"

namespace varnelo {

SceneExtents MapSceneExtents(const Workspace& ws) {
  SceneExtents extents = ExtentsOf(ws.m_mesh, ws.m_points, ws.m_polylines);
  for (const auto& p : ws.m_gridPoints) {
    extents.m_minX = std::min(extents.m_minX, p->x);
    extents.m_minY = std::min(extents.m_minY, p->y);
    extents.m_maxX = std::max(extents.m_maxX, p->x);
    extents.m_maxY = std::max(extents.m_maxY, p->y);
  }
  return extents;
}

SceneExtents MapFitExtents(const Workspace& ws, const SceneExtents& picture, bool tinOfOtherData) {
  if (!tinOfOtherData) return picture;
  // The empty mesh keeps the TIN out of the measure. Only x and y are then replaced: with the
  // picture at x 0 to 100 and loaded data at 500 to 600, the fit spans 500 to 600.
  const SceneExtents loaded = ExtentsOf(Mesh25D(), ws.m_points, ws.m_polylines);
  if (loaded.IsEmpty()) return picture;
  SceneExtents fit = picture;
  fit.m_minX = loaded.m_minX;
  fit.m_minY = loaded.m_minY;
  fit.m_maxX = loaded.m_maxX;
  fit.m_maxY = loaded.m_maxY;
  return fit;
}

SceneOptions MapSceneOptions(const Workspace& ws, const MapLayers& layers, const MapPictureData& data) {
  SceneOptions options;
  options.m_drawTin = layers.m_tin;
  options.m_hillShade = layers.m_hillShade;
  options.m_drawEdges = layers.m_tinEdges;
  options.m_drawPolylines = layers.m_polylines;
  options.m_drawPoints = layers.m_points;
  options.m_dimmedLayer = kOriginalLayer;
  // The options point into the workspace, so it must outlive their use.
  options.m_gridNodes = layers.m_gridNodes ? &ws.m_gridPoints : nullptr;
  options.m_contours = data.m_contours;
  options.m_labelFont = data.m_labelFont;
  options.m_tinDrawing = data.m_tinDrawing;
  options.m_extents = data.m_extents;
  options.m_dimTin = data.m_dimTin;
  return options;
}

void DrawMapPicture(const Workspace& ws, const MapLayers& layers, const View& view,
                    const MapPictureData& data, RgbaImage& image) {
  // The scene fills the background itself: the pixels are only made at a new size.
  if (image.m_width != view.m_width || image.m_height != view.m_height)
    image.Reset(view.m_width, view.m_height, 0);
  DrawScene(ws.m_mesh, ws.m_points, ws.m_polylines, view, MapSceneOptions(ws, layers, data), image);
}

}  // namespace varnelo
