#pragma once

#include <QIcon>

#include "app/TemplateDialog.h"
#include "workspace/Workspace.h"

class QMenu;

namespace varnelo {

// The About box.
class CAboutDlg : public TemplateDialog {
 public:
  CAboutDlg();
};

// The main dialog: four actions on the workspace it holds for the whole program run.
class CVRNDlg : public TemplateDialog {
 public:
  CVRNDlg();
  ~CVRNDlg() override;

  Workspace m_workspace;
  QIcon m_icon;

  void OnLoadInputData();
  void OnGeneralizePolylines();
  void OnCreateTinGrid();
  void OnExit();
  void OnSysCommand(unsigned id);

  // The window's system menu; here, with no such menu from the window system, the
  // window's context menu.
  QMenu* SystemMenu() const { return m_systemMenu; }

 protected:
  bool OnInitDialog() override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QMenu* m_systemMenu = nullptr;
};

}  // namespace varnelo
