#include "workspace/CreateAction.h"

#include <utility>

#include "processing/Tin.h"
#include "processing/Weld.h"
#include "support/BlockCache.h"
#include "workspace/DialogTexts.h"

namespace varnelo {

std::int32_t ClearAndWeld(Workspace& ws, ProgressReporter& progress) {
  ClearPoints(ws.m_gridPoints);
  ws.m_mesh.Clear();
  // Welding leaves at most as many vertices as there are input points.
  PrepareTinRecordsAhead(static_cast<std::size_t>(InputPointCount(ws)));
  progress.SetStatusText(kWeldingPointsStatus);
  WeldPoints(ws.m_mesh, ws.m_weldTolerance, ws.m_points, ws.m_weldPoints);
  progress.SetStatusText(kWeldingPolylinePointsStatus);
  WeldPolylinePoints(ws.m_mesh, ws.m_weldTolerance, ws.m_polylines, ws.m_weldPoints);
  return static_cast<std::int32_t>(ws.m_mesh.m_vertices.size());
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

std::int32_t RunCreate(Workspace& ws, std::int32_t& rows, std::int32_t& columns, ProgressReporter& progress,
                       std::optional<std::uint32_t> seed) {
  const std::int32_t welded = ClearAndWeld(ws, progress);
  GridResults grid = GridResultsOf(ws, rows, columns);
  CreateTin(ws.m_mesh, GridRequestOf(ws), grid, progress, seed);
  TakeGridResults(ws, grid, rows, columns);
  return welded;
}

void ReleaseBuildMemory() {
  BlockCache::Release();
}

}  // namespace varnelo
