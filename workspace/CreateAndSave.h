#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/FileProgress.h"
#include "support/ProgressReporter.h"
#include "workspace/Workspace.h"

namespace varnelo {

class TinSave;

// The Create action and then the Save of the Create TIN&Grid dialog in one go, for a caller
// that runs both at once (the command line). The files, the workspace and the messages are
// those of RunCreate followed by SaveTinResults, through the same save (TinSave); the
// difference is the time taken: the TIN is final before the grid is sampled (the cleanup
// runs first), and its records are written on a second thread meanwhile.
class CreateAndSaveTin {
 public:
  // xyzPath: where the grid file goes; beside dxfPath when not given.
  CreateAndSaveTin(Workspace& ws, std::string dxfPath, std::optional<std::string> xyzPath);
  // Without Save, waits for the TIN's write and drops the file: the target stays as it was.
  ~CreateAndSaveTin();
  CreateAndSaveTin(const CreateAndSaveTin&) = delete;
  CreateAndSaveTin& operator=(const CreateAndSaveTin&) = delete;

  // RunCreate's processing (with the workspace's breakline layers, whose counts go to the
  // workspace as well), with the status texts of the cleanup before those of the grid.
  // Returns the number of vertices that welding made.
  std::int32_t Create(std::int32_t& rows, std::int32_t& columns, ProgressReporter& progress,
                      std::optional<std::uint32_t> seed = std::nullopt);
  // The rest of the save (TinSave::Finish): waits for the TIN's records, then writes the
  // grid points and the grid file (without a Create before, the whole save of the workspace
  // as it is, as SaveTinResults makes it). Returns the messages to show, in order; progress
  // sees the whole save as SaveTinResults reports it, on the calling thread.
  std::vector<std::string> Save(FileProgress* progress = nullptr);

 private:
  Workspace& m_ws;
  std::string m_dxfPath;
  std::optional<std::string> m_xyzPath;
  std::unique_ptr<TinSave> m_save;  // the save a Create started
};

}  // namespace varnelo
