#include "workspace/SaveActions.h"

#include <cstdint>

#include "dxf/DxfWriter.h"
#include "gridfile/GridFile.h"
#include "workspace/TinSave.h"

namespace varnelo {

TinDxfFile::~TinDxfFile() {
  if (!m_finished) m_writer.Discard();
}

void TinDxfFile::WriteTin(const Mesh25D& mesh, FileProgress::Part progress) {
  if (!m_opened) return;
  m_writer.SetProgress(progress);
  m_written = m_writer.WriteMesh(mesh);
  m_writer.SetProgress({});
}

void TinDxfFile::SyncTin() {
  if (m_opened && m_written) m_written = m_writer.SyncWritten();
}

void TinDxfFile::Finish(const PointList& gridPoints, FileProgress::Part progress,
                        std::vector<std::string>& messages) {
  m_finished = true;
  if (!m_opened) {
    messages.emplace_back("Error opening .dxf file!");
    return;
  }
  m_writer.SetProgress(progress);
  bool ok = m_written;
  if (m_writer.IsOpen()) ok = m_writer.WritePoints(gridPoints) && ok;
  m_writer.SetProgress({});
  ok = m_writer.Finish() && ok;
  if (!ok) messages.emplace_back("Error writing .dxf file!");
}

void SaveGridFile(const Workspace& ws, const std::string& dxfPath, const std::string* xyzPath,
                  std::vector<std::string>& messages, FileProgress* progress) {
  if (!ws.m_createGrid) return;
  std::string besideDxf;
  if (xyzPath == nullptr) {
    if (!MakeXyzPath(dxfPath, besideDxf)) {
      // Without a file name there is nothing to put the grid file beside: no stray "xyz" in
      // the working folder.
      messages.emplace_back("Error determining name of .xyz file!");
      return;
    }
    xyzPath = &besideDxf;
  }
  const TinSaveRecords records(ws);
  GridFileError error = GridFileError::None;
  if (WriteXyzFile(*xyzPath, ws.m_gridPoints, &error, {progress, records.mesh + records.grid, records.total})) return;
  messages.emplace_back(error == GridFileError::Open ? "Error opening .xyz file!"
                                                     : "Error writing .xyz file!");
}

namespace {

std::vector<std::string> SaveTin(const Workspace& ws, const std::string& dxfPath, const std::string* xyzPath,
                                 FileProgress* progress) {
  std::vector<std::string> messages;
  const TinSaveRecords records(ws);
  {
    TinDxfFile file(dxfPath);
    file.WriteTin(ws.m_mesh, {progress, 0, records.total});
    file.Finish(ws.m_gridPoints, {progress, records.mesh, records.total}, messages);
  }
  SaveGridFile(ws, dxfPath, xyzPath, messages, progress);
  return messages;
}

}  // namespace

std::vector<std::string> SaveTinResults(const Workspace& ws, const std::string& dxfPath,
                                        FileProgress* progress) {
  return SaveTin(ws, dxfPath, nullptr, progress);
}

std::vector<std::string> SaveTinResults(const Workspace& ws, const std::string& dxfPath,
                                        const std::string& xyzPath, FileProgress* progress) {
  return SaveTin(ws, dxfPath, &xyzPath, progress);
}

std::vector<std::string> SaveGeneralizeResults(const Workspace& ws, const std::string& dxfPath,
                                               FileProgress* progress) {
  std::vector<std::string> messages;
  DxfWriter writer(dxfPath);
  if (!writer.IsOpen()) {
    messages.emplace_back("Error opening file!");
    return messages;
  }
  const std::uint64_t points = ws.m_points.size();
  const std::uint64_t total = points + PointsInPolylines(ws.m_polylines);
  writer.SetProgress({progress, 0, total});
  bool ok = writer.WritePoints(ws.m_points);
  writer.SetProgress({progress, points, total});
  ok = writer.WritePolylines(ws.m_polylines) && ok;
  writer.SetProgress({});
  ok = writer.Finish() && ok;
  if (!ok) messages.emplace_back("Error writing file!");
  return messages;
}

}  // namespace varnelo
