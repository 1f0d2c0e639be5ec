/*
 * Builds the multi-line texts of the Create and Generalize dialogs from counts, mesh extents and
 * layer names. The functions change nothing and keep no state, so each result depends only on its
 * arguments. Several texts come as a pair of overloads: the one with fewer arguments puts dashes
 * where a run has not yet given results, the other fills in the figures. Whole numbers pass
 * through one small helper, and coordinates through the dialogs' own two-decimal formatting.
 */
#include "workspace/DialogTexts.h"

#include "workspace/DialogNumbers.h"

namespace varnelo {
namespace {

std::string Int(std::int32_t value) {
  return std::to_string(value);
}

}  // namespace

// Counts before any welding, so a place held both by a loaded point and by a polyline vertex
// counts twice: 100 points and polylines with 40 vertices give 140.
std::int32_t InputPointCount(const Workspace& ws) {
  return static_cast<std::int32_t>(ws.m_points.size() + PointsInPolylines(ws.m_polylines));
}

std::int32_t PolylinePointCount(const Workspace& ws) {
  return static_cast<std::int32_t>(PointsInPolylines(ws.m_polylines));
}

std::string CreateCountsText(std::int32_t inputPointCount) {
  return "Total Points:\n  Original: " + Int(inputPointCount) +
         "\n  Welded: -\n-------------------\nTIN:\n  Vertexes: -\n  Triangles: "
         "-\n-------------------\nGrid:\n"
         "  Rows: -\n  Columns: -\n  Total Points: -";
}

// The original count comes from the caller, as do the rows and columns; only the results are read
// from the workspace, so call this once mesh and grid points are finished.
std::string CreateCountsText(std::int32_t inputPointCount, const Workspace& ws, std::int32_t rows,
                             std::int32_t columns) {
  const std::int32_t vertices = static_cast<std::int32_t>(ws.m_mesh.m_vertices.size());
  const std::int32_t faces = static_cast<std::int32_t>(ws.m_mesh.m_faces.size());
  const std::int32_t gridPoints = static_cast<std::int32_t>(ws.m_gridPoints.size());
  // The number of mesh vertices stands for both the welded points and the TIN's vertexes.
  return "Total Points:\n  Original: " + Int(inputPointCount) + "\n  Welded: " + Int(vertices) +
         "\n-------------------\nTIN:\n  Vertexes: " + Int(vertices) + "\n  Triangles: " + Int(faces) +
         "\n-------------------\nGrid:\n  Rows: " + Int(rows) + "\n  Columns: " + Int(columns) +
         "\n  Total Points: " + Int(gridPoints);
}

std::string CreateExtentsText() {
  return "Extents:\n  Lower Left\n    X: -\n    Y: -\n  Upper Right\n    X: -\n    Y: -\n";
}

std::string CreateExtentsText(const Mesh25D& mesh) {
  return "Extents:\n  Lower Left:\n    X: " + FormatFixed2(mesh.m_minX) +
         "\n    Y: " + FormatFixed2(mesh.m_minY) + "\n  Upper Right:\n    X: " + FormatFixed2(mesh.m_maxX) +
         "\n    Y: " + FormatFixed2(mesh.m_maxY) + "\n";
}

std::string BreaklineCountsText(const ConstraintCounts& counts) {
  std::string text =
      "Breaklines:\n  Segments: " + Int(counts.segments) + "\n  Crossings: " + Int(counts.crossings);
  // The line for failures appears only when there are some, so a run without them shows two
  // figures.
  if (counts.failed != 0) text += "\n  Failed: " + Int(counts.failed);
  return text;
}

std::string DrapeCountsText(const DrapeCounts& counts) {
  std::string text = "Without heights:\n  Draped: " + Int(counts.drapedVertices) +
                     "\n  Soft crossings: " + Int(counts.softCrossings);
  if (counts.outside != 0) text += "\n  Outside: " + Int(counts.outside);
  if (counts.failed != 0) text += "\n  Failed: " + Int(counts.failed);
  return text;
}

std::string LayersWithoutPolylinesText(const std::vector<std::string>& layers) {
  std::string text = "Breakline layers without polylines:";
  // A blank goes before the first name and a comma before each later one. An empty list would
  // leave the bare heading, so call this with at least one name.
  for (std::size_t i = 0; i < layers.size(); ++i) text += (i == 0 ? " " : ", ") + layers[i];
  return text;
}

std::string PolylineLayersText(const PolylineList& polylines) {
  const std::vector<std::string> layers = PolylineLayers(polylines);
  if (layers.empty()) return "No polylines loaded.";
  std::string text = "Layers with polylines:";
  for (std::size_t i = 0; i < layers.size() && i < kShownLayerNames; ++i) text += "\n" + layers[i];
  // With 23 layers the loop lists 20 and this adds "... and 3 more"; with exactly 20 nothing is
  // added.
  if (layers.size() > kShownLayerNames) {
    text += "\n... and " + std::to_string(layers.size() - kShownLayerNames) + " more";
  }
  return text;
}

std::string GeneralizeInfoText(std::int32_t polylines, std::int32_t original) {
  return "Polylines: " + Int(polylines) +
         "\n--------------------\nPoints in Polylines:\n  Original: " + Int(original) +
         "\n  Generalized: -\n";
}

std::string GeneralizeInfoText(std::int32_t polylines, std::int32_t original, std::int32_t generalized) {
  return "Polylines: " + Int(polylines) +
         "\n--------------------\nPoints in Polylines:\n  Original: " + Int(original) +
         "\n  Generalized: " + Int(generalized) + "\n";
}

}  // namespace varnelo
