#include "workspace/CreateAction.h"

#include "processing/Tin.h"
#include "processing/Weld.h"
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

std::int32_t RunCreate(Workspace& ws, std::int32_t& rows, std::int32_t& columns, ProgressReporter& progress,
                       std::optional<std::uint32_t> seed) {
  const std::int32_t welded = ClearAndWeld(ws, progress);
  CreateTin(ws.m_mesh, ws.m_createGrid, ws.m_substituteZeroZ, ws.m_invertZ, ws.m_gridPoints, rows, columns,
            ws.m_gridLowerLeft, ws.m_gridUpperRight, progress, ws.m_gridResolution, ws.m_zeroZSubstitute,
            seed);
  return welded;
}

}  // namespace varnelo
