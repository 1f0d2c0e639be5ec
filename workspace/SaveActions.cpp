#include "workspace/SaveActions.h"

#include "dxf/DxfWriter.h"
#include "gridfile/GridFile.h"

namespace varnelo {
namespace {

void SaveTinDxf(const Workspace& ws, const std::string& dxfPath, std::vector<std::string>& messages) {
  DxfWriter writer(dxfPath);
  if (!writer.IsOpen()) {
    messages.emplace_back("Error opening .dxf file!");
    return;
  }
  bool ok = writer.WriteMesh(ws.m_mesh);
  if (writer.IsOpen()) ok = writer.WritePoints(ws.m_gridPoints) && ok;
  ok = writer.Finish() && ok;
  if (!ok) messages.emplace_back("Error writing .dxf file!");
}

void SaveGrid(const Workspace& ws, const std::string& xyzPath, std::vector<std::string>& messages) {
  GridFileError error = GridFileError::None;
  if (WriteXyzFile(xyzPath, ws.m_gridPoints, &error)) return;
  messages.emplace_back(error == GridFileError::Open ? "Error opening .xyz file!"
                                                     : "Error writing .xyz file!");
}

}  // namespace

std::vector<std::string> SaveTinResults(const Workspace& ws, const std::string& dxfPath) {
  std::vector<std::string> messages;
  SaveTinDxf(ws, dxfPath, messages);
  if (!ws.m_createGrid) return messages;
  std::string xyzPath;
  if (!MakeXyzPath(dxfPath, xyzPath)) {
    // Without a file name there is nothing to put the grid file beside: no stray "xyz" in
    // the working folder.
    messages.emplace_back("Error determining name of .xyz file!");
    return messages;
  }
  SaveGrid(ws, xyzPath, messages);
  return messages;
}

std::vector<std::string> SaveTinResults(const Workspace& ws, const std::string& dxfPath,
                                        const std::string& xyzPath) {
  std::vector<std::string> messages;
  SaveTinDxf(ws, dxfPath, messages);
  if (ws.m_createGrid) SaveGrid(ws, xyzPath, messages);
  return messages;
}

std::vector<std::string> SaveGeneralizeResults(const Workspace& ws, const std::string& dxfPath) {
  std::vector<std::string> messages;
  DxfWriter writer(dxfPath);
  if (!writer.IsOpen()) {
    messages.emplace_back("Error opening file!");
    return messages;
  }
  bool ok = writer.WritePoints(ws.m_points);
  ok = writer.WritePolylines(ws.m_polylines) && ok;
  ok = writer.Finish() && ok;
  if (!ok) messages.emplace_back("Error writing file!");
  return messages;
}

}  // namespace varnelo
