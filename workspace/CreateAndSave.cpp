/*
 * Builds the TIN straight in the workspace and starts writing its records before the grid is
 * sampled, so that the two can overlap. Create leaves the started save in m_save; Save takes it
 * from there and finishes it, or makes a whole new one when there is none.
 */
#include "workspace/CreateAndSave.h"

#include <utility>

#include "processing/Cleanup.h"
#include "processing/Grid.h"
#include "workspace/CreateAction.h"
#include "workspace/TinSave.h"

namespace varnelo {

CreateAndSaveTin::CreateAndSaveTin(Workspace& ws, std::string dxfPath, std::optional<std::string> xyzPath)
    : m_ws(ws), m_dxfPath(std::move(dxfPath)), m_xyzPath(std::move(xyzPath)) {}

// Defined here because the header only declares TinSave, and unique_ptr needs the complete type to
// delete it.
CreateAndSaveTin::~CreateAndSaveTin() = default;

std::int32_t CreateAndSaveTin::Create(std::int32_t& rows, std::int32_t& columns, ProgressReporter& progress,
                                      std::optional<std::uint32_t> seed) {
  Workspace& ws = m_ws;
  // A second Create starts the save anew; the first one's file is dropped.
  m_save.reset();
  ClearPoints(ws.m_gridPoints);
  ws.m_mesh.Clear();
  TinConstraints breaklines;
  TrimRequest trim;
  const std::int32_t welded = WeldForCreate(ws.m_mesh, ws, progress, breaklines, trim);
  std::optional<ConstraintCounts> counts;
  std::optional<DrapeCounts> drapeCounts;
  const std::unique_ptr<TinBuilder> builder =
      TriangulateForCreate(ws.m_mesh, ws, breaklines, progress, seed, counts, drapeCounts);
  ws.m_breaklineCounts = counts;
  ws.m_drapeCounts = drapeCounts;
  CleanupTin(ws.m_mesh, builder->Hierarchy(), progress);
  ws.m_trimCounts = TrimForCreate(ws.m_mesh, ws, trim);

  // The mesh has to be final at this point, after cleanup and trim: its records are written while
  // the grid below is sampled.
  m_save = std::make_unique<TinSave>(ws, m_dxfPath, m_xyzPath);
  m_save->WriteTinAhead();
  if (ws.m_createGrid) {
    GridResults grid = GridResultsOf(ws, rows, columns);
    CreateGrid(ws.m_mesh, builder->Hierarchy(), GridRequestOf(ws), grid, progress);
    TakeGridResults(ws, grid, rows, columns);
  }
  return welded;
}

std::vector<std::string> CreateAndSaveTin::Save(FileProgress* progress) {
  if (!m_save) m_save = std::make_unique<TinSave>(m_ws, m_dxfPath, m_xyzPath);
  // Moving it out leaves m_save empty, so another Save writes the workspace afresh.
  const std::unique_ptr<TinSave> save = std::move(m_save);
  return save->Finish(progress);
}

}  // namespace varnelo
