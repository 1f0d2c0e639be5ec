#include "workspace/TinSave.h"

#include <chrono>
#include <exception>
#include <utility>

#include "dxf/DxfWriter.h"
#include "gridfile/GridFile.h"

namespace varnelo {

// The DXF file of a TIN save, opened at once and written in two steps: the TIN, then the
// grid points and the end of the file.
class TinDxfFile {
 public:
  explicit TinDxfFile(const std::string& path) : m_writer(path), m_opened(m_writer.IsOpen()) {}
  // A file left unfinished is dropped: a save abandoned halfway puts nothing in place.
  ~TinDxfFile() {
    if (!m_finished) m_writer.Discard();
  }
  TinDxfFile(const TinDxfFile&) = delete;
  TinDxfFile& operator=(const TinDxfFile&) = delete;

  // The faces and then the vertices; nothing when the file could not be opened.
  void WriteTin(const Mesh25D& mesh, FileProgress::Part progress) {
    if (!m_opened) return;
    m_writer.SetProgress(progress);
    m_written = m_writer.WriteMesh(mesh);
    m_writer.SetProgress({});
  }
  // Makes the TIN's part of the file durable ahead of Finish, for a save that waits for its
  // grid after the TIN: Finish's sync then has only the rest left.
  void SyncTin() {
    if (m_opened && m_written) m_written = m_writer.SyncWritten();
  }
  // The grid points, after the TIN.
  void WriteGridPoints(const PointList& gridPoints, FileProgress::Part progress) {
    if (!m_opened || !m_writer.IsOpen()) return;
    m_writer.SetProgress(progress);
    m_written = m_writer.WritePoints(gridPoints) && m_written;
    m_writer.SetProgress({});
  }
  // The end of the file, which then goes in place. Adds the message of a failure to open or
  // to write; a file that failed is dropped and the target stays as it was.
  void Finish(std::vector<std::string>& messages) {
    m_finished = true;
    if (!m_opened) {
      messages.emplace_back("Error opening .dxf file!");
      return;
    }
    const bool ok = m_writer.Finish() && m_written;
    if (!ok) messages.emplace_back("Error writing .dxf file!");
  }

 private:
  DxfWriter m_writer;
  bool m_opened;
  bool m_written = true;  // false once a write failed
  bool m_finished = false;
};

namespace {

// The grid file of a TIN save when the Create step made a grid: at xyzPath, or beside
// dxfPath when none is given; written whole into `file`, to be put in place by the caller.
// Returns its path; empty when it has none.
std::string WriteGridFile(const Workspace& ws, const std::string& dxfPath, const std::string* xyzPath,
                          XyzFile& file, std::vector<std::string>& messages, FileProgress* progress) {
  if (!ws.m_createGrid) return {};
  std::string besideDxf;
  if (xyzPath == nullptr) {
    if (!MakeXyzPath(dxfPath, besideDxf)) {
      // Without a file name there is nothing to put the grid file beside: no stray "xyz" in
      // the working folder.
      messages.emplace_back("Error determining name of .xyz file!");
      return {};
    }
    xyzPath = &besideDxf;
  }
  const TinSaveRecords records(ws);
  const GridFileError error =
      file.Write(*xyzPath, ws.m_gridPoints, {progress, records.mesh + records.grid, records.total});
  if (error == GridFileError::Open) messages.emplace_back("Error opening .xyz file!");
  if (error == GridFileError::Write) messages.emplace_back("Error writing .xyz file!");
  return *xyzPath;
}

}  // namespace

TinSave::TinSave(const Workspace& ws, std::string dxfPath, std::optional<std::string> xyzPath)
    : m_ws(ws), m_dxfPath(std::move(dxfPath)), m_xyzPath(std::move(xyzPath)) {}

TinSave::~TinSave() {
  m_writer.Join();
}

void TinSave::WriteTinAhead() {
  // From here on the mesh is only read: by the TIN's write and by the grid's searches,
  // which read the history, the current faces' corners and the extents.
  m_file = std::make_unique<TinDxfFile>(m_dxfPath);
  auto writeTin = [this] {
    m_file->WriteTin(m_ws.m_mesh, {&m_relay});  // the relay: a progress belongs to one thread
    m_file->SyncTin();  // while the grid is sampled, instead of at the end of the save
  };
  std::promise<void> written;
  m_tinWritten = written.get_future();
  const bool aside = m_writer.Start([writeTin, written = std::move(written)]() mutable {
    try {
      writeTin();
      written.set_value();
    } catch (...) {
      written.set_exception(std::current_exception());  // thrown again by Finish
    }
  });
  if (!aside) {
    m_tinWritten = {};
    writeTin();  // no helper: the TIN is written before the grid
  }
}

std::vector<std::string> TinSave::Finish(FileProgress* progress, std::vector<std::string>* written) {
  std::vector<std::string> messages;
  const TinSaveRecords records(m_ws);
  const auto cancelled = [progress] { return progress != nullptr && progress->Cancelled(); };
  {
    const FileProgress::Part meshPart{progress, 0, records.total};
    if (!m_file) {
      m_file = std::make_unique<TinDxfFile>(m_dxfPath);
      m_file->WriteTin(m_ws.m_mesh, meshPart);
    } else {
      if (m_tinWritten.valid()) {
        // The bar follows the write while this thread waits for it.
        constexpr std::chrono::milliseconds kReportEvery{100};
        while (m_tinWritten.wait_for(kReportEvery) != std::future_status::ready) m_relay.Forward(meshPart);
        m_tinWritten.get();
      }
      m_relay.Forward(meshPart);
    }
    if (!cancelled()) m_file->WriteGridPoints(m_ws.m_gridPoints, {progress, records.mesh, records.total});
  }
  // Both files are written whole before either goes in place: a cancel up to here leaves
  // both targets as they were. The DXF file goes first, as its messages do.
  XyzFile gridFile;
  std::string gridPath;
  std::vector<std::string> gridMessages;
  if (!cancelled()) {
    gridPath =
        WriteGridFile(m_ws, m_dxfPath, m_xyzPath ? &*m_xyzPath : nullptr, gridFile, gridMessages, progress);
  }
  if (cancelled()) {
    m_file.reset();  // dropped unfinished, as the grid file is
    return {};
  }
  m_file->Finish(messages);
  m_file.reset();
  if (written != nullptr && messages.empty()) written->push_back(m_dxfPath);
  if (m_ws.m_createGrid && gridMessages.empty()) {
    if (!gridFile.Commit()) {
      gridMessages.emplace_back("Error writing .xyz file!");
    } else if (written != nullptr) {
      written->push_back(gridPath);
    }
  }
  messages.insert(messages.end(), gridMessages.begin(), gridMessages.end());
  return messages;
}

}  // namespace varnelo
