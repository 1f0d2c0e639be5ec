#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dxf/DxfWriter.h"
#include "support/FileProgress.h"
#include "workspace/Workspace.h"

namespace varnelo {

// The steps of the Create TIN&Grid dialog's Save, shared by the Save action and by a run
// that writes the TIN while the grid is still being sampled.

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

// The DXF file of a TIN save, opened at once and written in two steps: the TIN, then the
// grid points and the end of the file.
class TinDxfFile {
 public:
  explicit TinDxfFile(const std::string& path) : m_writer(path), m_opened(m_writer.IsOpen()) {}
  // A file left unfinished is dropped: a save abandoned halfway puts nothing in place.
  ~TinDxfFile();
  TinDxfFile(const TinDxfFile&) = delete;
  TinDxfFile& operator=(const TinDxfFile&) = delete;

  // The faces and then the vertices; nothing when the file could not be opened.
  void WriteTin(const Mesh25D& mesh, FileProgress::Part progress);
  // Makes the TIN's part of the file durable ahead of Finish, for a save that waits for its
  // grid after the TIN: Finish's sync then has only the rest left.
  void SyncTin();
  // The grid points and the end of the file. Adds the message of a failure to open or to
  // write; a file that failed is dropped and the target stays as it was.
  void Finish(const PointList& gridPoints, FileProgress::Part progress, std::vector<std::string>& messages);

 private:
  DxfWriter m_writer;
  bool m_opened;
  bool m_written = true;  // false once a write failed
  bool m_finished = false;
};

// The grid file of a TIN save when the Create step made a grid: at xyzPath, or beside
// dxfPath when none is given.
void SaveGridFile(const Workspace& ws, const std::string& dxfPath, const std::string* xyzPath,
                  std::vector<std::string>& messages, FileProgress* progress);

}  // namespace varnelo
