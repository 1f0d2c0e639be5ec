/*
 * Builds a TIN, and a grid when asked for, from the workspace's points, polylines and settings.
 * RunCreate takes the steps in order, passing the mesh, the breaklines and the trim request from
 * one to the next. Vertex numbers tie the steps together: the weld notes which vertex each
 * polyline point became, and the breakline segments and boundary rings are found through them. The
 * results stay in locals until the last cancel check and go into the workspace after it.
 */
#include "workspace/CreateAction.h"

#include <utility>

#include <algorithm>
#include <string>

#include "processing/Cleanup.h"
#include "processing/Tin.h"
#include "processing/Weld.h"
#include "support/BlockCache.h"
#include "workspace/DialogTexts.h"

namespace varnelo {

std::int32_t WeldForCreate(Mesh25D& mesh, const Workspace& ws, ProgressReporter& progress,
                           TinConstraints& breaklines, TrimRequest& trim) {
  // Both outputs are reset first, since the paths below fill them only in part: without boundary
  // layers the rings stay empty and the maximum side alone is handed on.
  breaklines.segments.clear();
  trim = TrimRequest{{}, ws.m_trim.maxEdge};
  // Welding leaves at most as many vertices as there are input points.
  PrepareTinRecordsAhead(static_cast<std::size_t>(InputPointCount(ws)));
  progress.SetStatusText(kWeldingPointsStatus);
  WeldPoints(mesh, ws.m_weldTolerance, ws.m_points, ws.m_weldPoints);
  progress.SetStatusText(kWeldingPolylinePointsStatus);
  const std::vector<std::string>& boundary = ws.m_trim.boundaryLayers;
  // Nothing needs to know here which vertex a polyline point became, so no table of them is asked
  // for.
  if (!HasSurfaceLines(ws) && ws.m_breaklineLayers.empty() && boundary.empty()) {
    WeldPolylinePoints(mesh, ws.m_weldTolerance, ws.m_polylines, ws.m_weldPoints);
  } else {
    std::vector<std::int32_t> vertexOfPoint;
    if (HasSurfaceLines(ws)) {
      // The lines without heights are no input of the TIN they are put on.
      const auto withoutHeights = [&](const Polyline25D& polyline) {
        return IsSurfaceLineLayer(ws, polyline.m_layer);
      };
      WeldPolylinePoints(mesh, ws.m_weldTolerance, ws.m_polylines, ws.m_weldPoints, vertexOfPoint,
                         withoutHeights);
    } else {
      WeldPolylinePoints(mesh, ws.m_weldTolerance, ws.m_polylines, ws.m_weldPoints, vertexOfPoint);
    }
    std::vector<std::string> hard;
    for (const std::string& layer : ws.m_breaklineLayers) {
      // A layer named both as breakline and as draped or soft counts as draped or soft: its points
      // are left out of the weld, so its lines have no vertices to be named by.
      if (!IsSurfaceLineLayer(ws, layer)) hard.push_back(layer);
    }
    // This assignment replaces the whole set, so it has to come before the rings are added to the
    // same segments below.
    if (!hard.empty()) breaklines = BreaklinesOnLayers(ws.m_polylines, hard, vertexOfPoint);
    if (!boundary.empty())
      trim.rings = BoundaryOnLayers(mesh, ws.m_polylines, boundary, vertexOfPoint, breaklines.segments);
  }
  return static_cast<std::int32_t>(mesh.m_vertices.size());
}

bool IsSurfaceLineLayer(const Workspace& ws, const std::string& layer) {
  const auto named = [&](const std::vector<std::string>& layers) {
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
  };
  return named(ws.m_drapeLayers) || named(ws.m_softLayers);
}

// Picks one of three builds: draped when surface layers are named, plain when there are neither
// breakline layers nor segments, constrained otherwise. The segments are tested besides the layers
// because boundary rings add segments without any breakline layer. A named breakline layer that
// gave no segment still gets counts, so the caller can tell it from no breaklines at all.
std::unique_ptr<TinBuilder> TriangulateForCreate(Mesh25D& mesh, const Workspace& ws,
                                                 const TinConstraints& breaklines, ProgressReporter& progress,
                                                 std::optional<std::uint32_t> seed,
                                                 std::optional<ConstraintCounts>& counts,
                                                 std::optional<DrapeCounts>& drapeCounts) {
  counts.reset();
  drapeCounts.reset();
  if (HasSurfaceLines(ws)) {
    const SurfaceLines lines = LinesOnLayers(ws.m_polylines, ws.m_drapeLayers, ws.m_softLayers);
    ConstraintCounts hard;
    drapeCounts.emplace();
    std::unique_ptr<TinBuilder> builder =
        BuildDrapedTin(mesh, progress, breaklines, lines, hard, *drapeCounts, seed);
    if (!ws.m_breaklineLayers.empty() || !breaklines.segments.empty()) counts = hard;
    return builder;
  }
  if (ws.m_breaklineLayers.empty() && breaklines.segments.empty()) return BuildTin(mesh, progress, seed);
  counts.emplace();
  return BuildConstrainedTin(mesh, progress, breaklines, *counts, seed);
}

std::optional<TrimCounts> TrimForCreate(Mesh25D& mesh, const Workspace& ws, const TrimRequest& trim) {
  // An empty result means that no trim was asked for, which differs from a trim that removed
  // nothing.
  if (!ws.m_trim.Any()) return std::nullopt;
  return TrimTin(mesh, trim);
}

GridRequest GridRequestOf(const Workspace& ws) {
  GridRequest request;
  request.createGrid = ws.m_createGrid;
  request.substituteZeroZ = ws.m_substituteZeroZ;
  request.invertZ = ws.m_invertZ;
  request.resolution = ws.m_gridResolution;
  request.zeroZSubstitute = ws.m_zeroZSubstitute;
  request.lowerLeft = ws.m_gridLowerLeft;
  request.upperRight = ws.m_gridUpperRight;
  request.noData = ws.m_gridNoData;
  request.trimmed = ws.m_trim.Any();
  // A value set in the workspace wins; the default steps in only for a trimmed TIN.
  if (request.trimmed && !request.noData) request.noData = kTrimNoData;
  return request;
}

GridResults GridResultsOf(const Workspace& ws, std::int32_t rows, std::int32_t columns) {
  GridResults grid;
  grid.rows = rows;
  grid.columns = columns;
  grid.lowerLeft = ws.m_gridLowerLeft;
  grid.upperRight = ws.m_gridUpperRight;
  return grid;
}

void TakeGridResults(Workspace& ws, GridResults& grid, std::int32_t& rows, std::int32_t& columns) {
  // An empty workspace list takes over the whole vector at once; otherwise the points are appended
  // behind those already there. The grid's own list is cleared after both, as a move leaves it
  // unspecified or full of moved-from points.
  if (ws.m_gridPoints.empty()) {
    ws.m_gridPoints = std::move(grid.points);
  } else {
    for (auto& point : grid.points) ws.m_gridPoints.push_back(std::move(point));
  }
  grid.points.clear();
  rows = grid.rows;
  columns = grid.columns;
  ws.m_gridLowerLeft = grid.lowerLeft;
  ws.m_gridUpperRight = grid.upperRight;
  ws.m_gridSampling = {grid.resolution, grid.noData};
}

std::optional<std::int32_t> RunCreate(Workspace& ws, std::int32_t& rows, std::int32_t& columns,
                                      ProgressReporter& progress, std::optional<std::uint32_t> seed) {
  // The mesh and the grid are made aside and take the place of the old ones only once
  // complete, so that a cancel at any report leaves the workspace as it was. The weld reports
  // no position: its cancel is asked for once it is done.
  Mesh25D mesh;
  TinConstraints breaklines;
  TrimRequest trim;
  const std::int32_t welded = WeldForCreate(mesh, ws, progress, breaklines, trim);
  if (progress.CancelRequested()) return std::nullopt;
  GridResults grid = GridResultsOf(ws, rows, columns);
  std::optional<ConstraintCounts> counts;
  std::optional<TrimCounts> trimCounts;
  std::optional<DrapeCounts> drapeCounts;
  {
    // The builder refers to the mesh: it goes before the mesh is handed over.
    const std::unique_ptr<TinBuilder> builder =
        TriangulateForCreate(mesh, ws, breaklines, progress, seed, counts, drapeCounts);
    if (builder == nullptr) return std::nullopt;
    const GridRequest request = GridRequestOf(ws);
    // A trimmed TIN's grid knows its faces from the face list: it follows the cleanup and trim.
    if (request.trimmed) {
      // Just one of the two cleanups runs. Trimmed, the order is cleanup, trim, grid; untrimmed,
      // it is grid and then the cleanup below.
      if (!CleanupTin(mesh, builder->Hierarchy(), progress)) return std::nullopt;
      trimCounts = TrimForCreate(mesh, ws, trim);
    }
    if (request.createGrid && !CreateGrid(mesh, builder->Hierarchy(), request, grid, progress)) {
      return std::nullopt;
    }
    if (!request.trimmed && !CleanupTin(mesh, builder->Hierarchy(), progress)) return std::nullopt;
  }
  if (progress.CancelRequested()) return std::nullopt;  // asked for at the last report
  // From here on no cancel is looked for. The old grid points go first, so that TakeGridResults
  // does not append the new ones to them.
  ClearPoints(ws.m_gridPoints);
  ws.m_mesh.Swap(mesh);  // the old mesh goes with `mesh`
  TakeGridResults(ws, grid, rows, columns);
  ws.m_breaklineCounts = counts;
  ws.m_trimCounts = trimCounts;
  ws.m_drapeCounts = drapeCounts;
  return welded;
}

// Lets a caller give the blocks back without including the cache's header.
void ReleaseBuildMemory() {
  BlockCache::Release();
}

}  // namespace varnelo
