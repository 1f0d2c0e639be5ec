#include "workspace/CreateAndSave.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "processing/Cleanup.h"
#include "processing/Grid.h"
#include "processing/Tin.h"
#include "workspace/CreateAction.h"
#include "workspace/TinSave.h"

namespace varnelo {

CreateAndSaveTin::CreateAndSaveTin(Workspace& ws, std::string dxfPath, std::optional<std::string> xyzPath)
    : m_ws(ws),
      m_dxfPath(std::move(dxfPath)),
      m_xyzPath(std::move(xyzPath)),
      m_relay(std::make_unique<FileProgress>()) {}

CreateAndSaveTin::~CreateAndSaveTin() {
  if (m_tinWritten.valid()) m_tinWritten.wait();
}

std::int32_t CreateAndSaveTin::Create(std::int32_t& rows, std::int32_t& columns, ProgressReporter& progress,
                                      std::optional<std::uint32_t> seed) {
  Workspace& ws = m_ws;
  // A second Create starts the save anew; the first one's file is dropped.
  if (m_tinWritten.valid()) m_tinWritten.wait();
  m_file.reset();
  m_relay = std::make_unique<FileProgress>();
  const std::int32_t welded = ClearAndWeld(ws, progress);
  const std::unique_ptr<TinBuilder> builder = BuildTin(ws.m_mesh, progress, seed);
  CleanupTin(ws.m_mesh, builder->Hierarchy(), progress);

  // From here on the mesh is only read: by the TIN's write and by the grid's searches,
  // which read the history, the current faces' corners and the extents.
  m_file = std::make_unique<TinDxfFile>(m_dxfPath);
  auto writeTin = [this] {
    m_file->WriteTin(m_ws.m_mesh, {m_relay.get()});
    m_file->SyncTin();  // while the grid is sampled, instead of at the end of the save
  };
  try {
    m_tinWritten = std::async(std::launch::async, writeTin);
  } catch (const std::system_error&) {
    writeTin();  // no thread to be had: the TIN is written before the grid
  }
  if (ws.m_createGrid) {
    CreateGrid(ws.m_mesh, builder->Hierarchy(), ws.m_invertZ, ws.m_substituteZeroZ, ws.m_gridPoints, rows,
               columns, ws.m_gridLowerLeft, ws.m_gridUpperRight, progress, ws.m_gridResolution,
               ws.m_zeroZSubstitute);
  }
  return welded;
}

std::vector<std::string> CreateAndSaveTin::Save(FileProgress* progress) {
  std::vector<std::string> messages;
  const TinSaveRecords records(m_ws);
  if (!m_file) {
    m_file = std::make_unique<TinDxfFile>(m_dxfPath);
    m_file->WriteTin(m_ws.m_mesh, {m_relay.get()});
  }
  {
    const FileProgress::Part meshPart{progress, 0, records.total};
    if (m_tinWritten.valid()) {
      // The bar follows the write while this thread waits for it.
      constexpr std::chrono::milliseconds kReportEvery{100};
      while (m_tinWritten.wait_for(kReportEvery) != std::future_status::ready)
        m_relay->Forward(meshPart);
      m_tinWritten.get();
    }
    m_relay->Forward(meshPart);
    m_file->Finish(m_ws.m_gridPoints, {progress, records.mesh, records.total}, messages);
    m_file.reset();  // the DXF file is in place before the grid file is written
  }
  SaveGridFile(m_ws, m_dxfPath, m_xyzPath ? &*m_xyzPath : nullptr, messages, progress);
  return messages;
}

}  // namespace varnelo
