#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ProgressDlg.h"
#include "app/TemplateDialog.h"
#include "workspace/Workspace.h"

namespace varnelo {

// The lines after a Save that name the files written: "Saved:", the first file's name and,
// below, the others beside it by their extensions ("+ .xyz .tif"), or by their names where
// they differ more. Empty when nothing was written.
std::string SavedFilesText(const std::vector<std::string>& paths);

// The Create TIN&Grid dialog: edits the TIN and grid parameters of the workspace, runs
// the Create action with a progress window, shows counts and extents, saves the results.
class CCreateDlg : public TemplateDialog {
 public:
  explicit CCreateDlg(Workspace& workspace);
  ~CCreateDlg() override;

  Workspace& m_workspace;
  std::int32_t m_inputPointCount = 0;
  std::int32_t m_gridRows = 0;
  std::int32_t m_gridColumns = 0;
  // The insertion order of the triangulation; from the clock unless set.
  std::optional<std::uint32_t> m_seed;
  // Told after each Create run that made new results, while the run still holds the
  // workspace (the map view takes them once it ends).
  std::function<void()> m_created;

  void OnBnClickedClose();
  void OnBnClickedCreate();
  void OnBnClickedSave();
  void OnBnClickedCreateGrid();

  bool ReadParameters();
  // The NODATA box and value into the workspace; false (with its message) for a value that
  // is no number.
  // The trim fields into the workspace; false (with its message) for a refused length.
  bool ReadTrim();
  void UpdateControls();
  void EnableGridControls(bool enable);

 protected:
  void OnShowWindow(bool show) override;
  // The progress window of one Create run or save.
  virtual std::unique_ptr<CProgressDlg> NewProgressDlg();

 private:
  // The counts pane's text; `ownPaneOnly` wraps it short of the extents pane, which the
  // counts' label reaches under (a long line would run into the extents).
  void SetCountsText(const std::string& text, bool ownPaneOnly = false);
  void ShowSavedFiles(const std::vector<std::string>& paths);
};

}  // namespace varnelo
