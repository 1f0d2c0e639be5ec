#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/FileProgress.h"
#include "support/HelperThread.h"
#include "workspace/Workspace.h"

namespace varnelo {

class TinDxfFile;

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

// The Save of the Create TIN&Grid dialog: the one save of a TIN, for the Save action
// (SaveTinResults) and for the command line's run (CreateAndSaveTin), which writes the TIN
// while the grid is still being sampled. The DXF file gets the TIN (the faces, then the
// vertices) and the grid points; when the Create step made a grid, the grid file goes at
// xyzPath, or beside dxfPath when none is given, once the DXF file is in place.
class TinSave {
 public:
  TinSave(const Workspace& ws, std::string dxfPath, std::optional<std::string> xyzPath);
  // Waits for a TIN write still running; without Finish the DXF file is dropped and the
  // target stays as it was.
  ~TinSave();
  TinSave(const TinSave&) = delete;
  TinSave& operator=(const TinSave&) = delete;

  // Opens the DXF file and writes the TIN's records on a second thread (on this one when no
  // thread can be had), then makes them durable. The mesh must stay as it is from here on;
  // the grid points and the grid flag may still change until Finish.
  void WriteTinAhead();
  // The save, or the rest of it after WriteTinAhead: the TIN's records (waited for, or
  // written now), the grid points and the end of the DXF file, then the grid file. Returns
  // the messages to show, in order; empty when everything was saved. progress, when given,
  // sees the whole save as one job on the calling thread: the TIN's records, the grid points
  // in the DXF file and, with a grid, once more in the grid file. Both files are written
  // whole before either goes in place: once the job is cancelled (at a report, or before
  // the files would go in place) neither does, and there is no message. Once only. written,
  // when given, receives the paths of the files put in place.
  std::vector<std::string> Finish(FileProgress* progress = nullptr,
                                  std::vector<std::string>* written = nullptr);

 private:
  const Workspace& m_ws;
  std::string m_dxfPath;
  std::optional<std::string> m_xyzPath;
  std::unique_ptr<TinDxfFile> m_file;
  // Takes the reports of a TIN written ahead on the writing thread, for Finish to hand on.
  FileProgress m_relay;
  std::future<void> m_tinWritten;  // not valid when the TIN was written on this thread
  HelperThread m_writer;           // last: it goes first, before what it writes with
};

}  // namespace varnelo
