#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "app/ProgressDlg.h"
#include "app/TemplateDialog.h"
#include "workspace/Workspace.h"

namespace varnelo {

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

  void OnBnClickedClose();
  void OnBnClickedCreate();
  void OnBnClickedSave();
  void OnBnClickedCreateGrid();

  bool ReadParameters();
  // The NODATA box and value into the workspace; false (with its message) for a value that
  // is no number.
  bool ReadNoData();
  void UpdateControls();
  void EnableGridControls(bool enable);

 protected:
  void OnShowWindow(bool show) override;
  // The progress window of one Create run or save.
  virtual std::unique_ptr<CProgressDlg> NewProgressDlg();
};

}  // namespace varnelo
