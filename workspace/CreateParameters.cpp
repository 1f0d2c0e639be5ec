/*
 * Carries the create settings between the workspace and the texts of a dialog, and checks them on
 * the way in. ShowCreateParameters fills the fields; ReadCreateParameters stores them value by
 * value and, once all are accepted, asks CheckGridSize, which judges the stored values and not the
 * texts. A refusal returns false with a message and keeps the values accepted before it.
 */
#include "workspace/CreateParameters.h"

#include <algorithm>
#include <limits>

#include "processing/Grid.h"
#include "processing/GridCorners.h"

#include "workspace/DialogNumbers.h"
#include "workspace/DialogTexts.h"

namespace varnelo {

std::string ShowLayerNames(const std::vector<std::string>& layers) {
  std::string text;
  for (const std::string& layer : layers) text += (text.empty() ? "" : ", ") + layer;
  return text;
}

std::vector<std::string> ReadLayerNames(const std::string& text) {
  std::vector<std::string> layers;
  std::size_t from = 0;
  // from may equal the size: the empty piece after a last comma is then looked at and skipped, and
  // the step past the end stops the loop. For " A ,, B" the pieces are " A ", "" and " B", which
  // give "A" and "B".
  while (from <= text.size()) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    const std::size_t first = text.find_first_not_of(" \t", from);
    // In a blank piece the search stops at the comma itself or finds nothing (npos), and neither
    // is below comma.
    if (first < comma) {
      const std::size_t last = text.find_last_not_of(" \t", comma - 1);
      layers.push_back(text.substr(first, last + 1 - first));
    }
    from = comma + 1;
  }
  return layers;
}

CreateFields ShowCreateParameters(const Workspace& ws) {
  CreateFields f;
  f.weldPoints = ws.m_weldPoints;
  f.weldTolerance = FormatGeneral(ws.m_weldTolerance);
  f.breaklineLayers = ShowLayerNames(ws.m_breaklineLayers);
  f.drapeLayers = ShowLayerNames(ws.m_drapeLayers);
  f.softLayers = ShowLayerNames(ws.m_softLayers);
  f.gridResolution = FormatGeneral(ws.m_gridResolution);
  f.invertZ = ws.m_invertZ;
  f.substituteZeroZ = ws.m_substituteZeroZ;
  f.zeroZSubstitute = FormatGeneral(ws.m_zeroZSubstitute);
  if (IsAllPoints(ws.m_gridLowerLeft, ws.m_gridUpperRight)) {
    f.lowerLeftX = f.lowerLeftY = f.upperRightX = f.upperRightY = kAllPoints;
  } else {
    // Two decimals only: a corner at 1234.567 shows as 1234.57, and that is what reading the field
    // back stores.
    f.lowerLeftX = FormatFixed2(ws.m_gridLowerLeft.x);
    f.lowerLeftY = FormatFixed2(ws.m_gridLowerLeft.y);
    f.upperRightX = FormatFixed2(ws.m_gridUpperRight.x);
    f.upperRightY = FormatFixed2(ws.m_gridUpperRight.y);
  }
  f.createGrid = ws.m_createGrid;
  return f;
}

bool ReadCreateParameters(Workspace& ws, CreateFields& fields, std::string& message) {
  ws.m_breaklineLayers = ReadLayerNames(fields.breaklineLayers);
  ws.m_drapeLayers = ReadLayerNames(fields.drapeLayers);
  ws.m_softLayers = ReadLayerNames(fields.softLayers);
  ws.m_weldPoints = fields.weldPoints;

  const double weldTolerance = ReadNumber(fields.weldTolerance);
  // A text without a number reads as 0, so it is refused here like a typed zero or a negative
  // tolerance.
  if (!(weldTolerance > 0.0)) {
    message = kWeldToleranceMessage;
    return false;
  }
  ws.m_weldTolerance = weldTolerance;

  ws.m_createGrid = fields.createGrid;

  // Checked also when no grid is asked for.
  const double resolution = ReadNumber(fields.gridResolution);
  if (!(resolution > 0.0)) {
    message = kGridResolutionMessage;
    return false;
  }
  ws.m_gridResolution = resolution;

  ws.m_invertZ = fields.invertZ;
  ws.m_substituteZeroZ = fields.substituteZeroZ;
  // Not checked: a text without a number stores 0.
  ws.m_zeroZSubstitute = ReadNumber(fields.zeroZSubstitute);

  // One "All Points" keeps the stored corners, whatever the other three say.
  if (fields.lowerLeftX == kAllPoints || fields.lowerLeftY == kAllPoints ||
      fields.upperRightX == kAllPoints || fields.upperRightY == kAllPoints) {
    return CheckGridSize(ws, message);
  }
  ws.m_gridLowerLeft.x = ReadNumber(fields.lowerLeftX);
  ws.m_gridLowerLeft.y = ReadNumber(fields.lowerLeftY);
  ws.m_gridUpperRight.x = ReadNumber(fields.upperRightX);
  ws.m_gridUpperRight.y = ReadNumber(fields.upperRightY);
  // The corners are already in the workspace by now, so a refusal has to reset them along with the
  // fields. Equal sides are refused too: x from 10 to 10 spans no width.
  if (ws.m_gridLowerLeft.x >= ws.m_gridUpperRight.x || ws.m_gridLowerLeft.y >= ws.m_gridUpperRight.y) {
    message = kGridCornersMessage;
    ws.m_gridLowerLeft.x = ws.m_gridLowerLeft.y = 0.0;
    ws.m_gridUpperRight.x = ws.m_gridUpperRight.y = 0.0;
    fields.lowerLeftX = fields.lowerLeftY = fields.upperRightX = fields.upperRightY = kAllPoints;
    return false;
  }
  return CheckGridSize(ws, message);
}

bool CheckGridSize(const Workspace& ws, std::string& message) {
  if (!ws.m_createGrid) return true;
  double width = ws.m_gridUpperRight.x - ws.m_gridLowerLeft.x;
  double height = ws.m_gridUpperRight.y - ws.m_gridLowerLeft.y;
  if (IsAllPoints(ws.m_gridLowerLeft, ws.m_gridUpperRight)) {
    constexpr double kHuge = std::numeric_limits<double>::infinity();
    // Starting the wrong way round lets the first point set all four bounds. With nothing taken,
    // minX stays above maxX, which the check below relies on.
    double minX = kHuge, minY = kHuge, maxX = -kHuge, maxY = -kHuge;
    const auto take = [&](double x, double y) {
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    };
    for (const auto& p : ws.m_points) take(p->x, p->y);
    for (const auto& polyline : ws.m_polylines) {
      for (const Vector3& v : polyline->m_vertices) take(v.x, v.y);
    }
    if (minX > maxX) return true;  // nothing loaded
    width = maxX - minX;
    height = maxY - minY;
  }
  if (GridSizeFits(width, height, ws.m_gridResolution)) return true;
  message = kGridTooLargeMessage;
  return false;
}

}  // namespace varnelo
