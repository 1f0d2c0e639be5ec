#pragma once

#include <cstdint>

#include "app/TemplateDialog.h"
#include "workspace/Workspace.h"

namespace varnelo {

// The Generalize Polylines dialog: edits the generalization parameters of the workspace,
// thins the loaded polylines in place, reports the counts and saves points and polylines.
class CGeneralizeDlg : public TemplateDialog {
 public:
  explicit CGeneralizeDlg(Workspace& workspace);
  ~CGeneralizeDlg() override;

  Workspace& m_workspace;
  std::int32_t m_polylinePointCount = 0;

  void OnBnClickedGeneralize();
  void OnBnClickedClose();
  void OnBnClickedSave();

  bool ReadParameters();
  void UpdateControls();

 protected:
  void OnShowWindow(bool show) override;
};

}  // namespace varnelo
