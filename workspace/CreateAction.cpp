#include "workspace/CreateAction.h"

#include <utility>

#include "processing/Tin.h"
#include "processing/Weld.h"
#include "support/BlockCache.h"
#include "workspace/DialogTexts.h"

namespace varnelo {

namespace {

// Welds the loaded points and then the polyline points into an empty mesh; returns the
// vertex count.
std::int32_t WeldInto(Mesh25D& mesh, const Workspace& ws, ProgressReporter& progress,
                      std::vector<std::int32_t>* vertexOfPoint = nullptr) {
  // Welding leaves at most as many vertices as there are input points.
  PrepareTinRecordsAhead(static_cast<std::size_t>(InputPointCount(ws)));
  progress.SetStatusText(kWeldingPointsStatus);
  WeldPoints(mesh, ws.m_weldTolerance, ws.m_points, ws.m_weldPoints);
  progress.SetStatusText(kWeldingPolylinePointsStatus);
  if (vertexOfPoint != nullptr) {
    WeldPolylinePoints(mesh, ws.m_weldTolerance, ws.m_polylines, ws.m_weldPoints, *vertexOfPoint);
  } else {
    WeldPolylinePoints(mesh, ws.m_weldTolerance, ws.m_polylines, ws.m_weldPoints);
  }
  return static_cast<std::int32_t>(mesh.m_vertices.size());
}

}  // namespace

std::int32_t ClearAndWeld(Workspace& ws, ProgressReporter& progress) {
  ClearPoints(ws.m_gridPoints);
  ws.m_mesh.Clear();
  return WeldInto(ws.m_mesh, ws, progress);
}

std::int32_t ClearAndWeld(Workspace& ws, ProgressReporter& progress,
                          std::vector<std::int32_t>& vertexOfPoint) {
  ClearPoints(ws.m_gridPoints);
  ws.m_mesh.Clear();
  return WeldInto(ws.m_mesh, ws, progress, &vertexOfPoint);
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
}

std::optional<std::int32_t> RunCreate(Workspace& ws, std::int32_t& rows, std::int32_t& columns,
                                      ProgressReporter& progress, std::optional<std::uint32_t> seed) {
  // The mesh and the grid are made aside and take the place of the old ones only once
  // complete, so that a cancel at any report leaves the workspace as it was. The weld reports
  // no position: its cancel is asked for once it is done.
  Mesh25D mesh;
  const std::int32_t welded = WeldInto(mesh, ws, progress);
  if (progress.CancelRequested()) return std::nullopt;
  GridResults grid = GridResultsOf(ws, rows, columns);
  if (!CreateTin(mesh, GridRequestOf(ws), grid, progress, seed)) return std::nullopt;
  if (progress.CancelRequested()) return std::nullopt;  // asked for at the last report
  ClearPoints(ws.m_gridPoints);
  ws.m_mesh.Swap(mesh);  // the old mesh goes with `mesh`
  TakeGridResults(ws, grid, rows, columns);
  return welded;
}

void ReleaseBuildMemory() {
  BlockCache::Release();
}

}  // namespace varnelo
