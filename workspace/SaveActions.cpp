#include "workspace/SaveActions.h"

#include <cstdint>
#include <optional>

#include "dxf/DxfWriter.h"
#include "gridfile/GridFile.h"

namespace varnelo {
namespace {

// One list or file of a save placed on the whole save's progress; nothing without one.
class SavePart {
 public:
  SavePart(FileProgress* whole, std::uint64_t offset, std::uint64_t total) {
    if (whole != nullptr) m_part.emplace(*whole, offset, total);
  }
  FileProgress* Get() { return m_part ? &*m_part : nullptr; }

 private:
  std::optional<FileProgressPart> m_part;
};

// Records of a TIN save in the order they are written: the TIN, the grid points in the DXF
// file and, with a grid, in the grid file.
struct TinSaveRecords {
  explicit TinSaveRecords(const Workspace& ws)
      : mesh(ws.m_mesh.m_faces.size() + ws.m_mesh.m_vertices.size()),
        grid(ws.m_gridPoints.size()),
        total(mesh + grid + (ws.m_createGrid ? grid : 0)) {}
  std::uint64_t mesh;
  std::uint64_t grid;
  std::uint64_t total;
};

void SaveTinDxf(const Workspace& ws, const std::string& dxfPath, std::vector<std::string>& messages,
                FileProgress* progress) {
  DxfWriter writer(dxfPath);
  if (!writer.IsOpen()) {
    messages.emplace_back("Error opening .dxf file!");
    return;
  }
  const TinSaveRecords records(ws);
  SavePart meshPart(progress, 0, records.total);
  writer.SetProgress(meshPart.Get());
  bool ok = writer.WriteMesh(ws.m_mesh);
  SavePart gridPart(progress, records.mesh, records.total);
  writer.SetProgress(gridPart.Get());
  if (writer.IsOpen()) ok = writer.WritePoints(ws.m_gridPoints) && ok;
  writer.SetProgress(nullptr);
  ok = writer.Finish() && ok;
  if (!ok) messages.emplace_back("Error writing .dxf file!");
}

void SaveGrid(const Workspace& ws, const std::string& xyzPath, std::vector<std::string>& messages,
              FileProgress* progress) {
  const TinSaveRecords records(ws);
  SavePart part(progress, records.mesh + records.grid, records.total);
  GridFileError error = GridFileError::None;
  if (WriteXyzFile(xyzPath, ws.m_gridPoints, &error, part.Get())) return;
  messages.emplace_back(error == GridFileError::Open ? "Error opening .xyz file!"
                                                     : "Error writing .xyz file!");
}

}  // namespace

std::vector<std::string> SaveTinResults(const Workspace& ws, const std::string& dxfPath,
                                        FileProgress* progress) {
  std::vector<std::string> messages;
  SaveTinDxf(ws, dxfPath, messages, progress);
  if (!ws.m_createGrid) return messages;
  std::string xyzPath;
  if (!MakeXyzPath(dxfPath, xyzPath)) {
    // Without a file name there is nothing to put the grid file beside: no stray "xyz" in
    // the working folder.
    messages.emplace_back("Error determining name of .xyz file!");
    return messages;
  }
  SaveGrid(ws, xyzPath, messages, progress);
  return messages;
}

std::vector<std::string> SaveTinResults(const Workspace& ws, const std::string& dxfPath,
                                        const std::string& xyzPath, FileProgress* progress) {
  std::vector<std::string> messages;
  SaveTinDxf(ws, dxfPath, messages, progress);
  if (ws.m_createGrid) SaveGrid(ws, xyzPath, messages, progress);
  return messages;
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
  SavePart pointPart(progress, 0, total);
  writer.SetProgress(pointPart.Get());
  bool ok = writer.WritePoints(ws.m_points);
  SavePart polylinePart(progress, points, total);
  writer.SetProgress(polylinePart.Get());
  ok = writer.WritePolylines(ws.m_polylines) && ok;
  writer.SetProgress(nullptr);
  ok = writer.Finish() && ok;
  if (!ok) messages.emplace_back("Error writing file!");
  return messages;
}

}  // namespace varnelo
