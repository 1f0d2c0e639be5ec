#include "app/VRNDlg.h"

#include <QContextMenuEvent>
#include <QMenu>

#include "app/AppIcon.h"
#include "app/CreateDlg.h"
#include "app/GeneralizeDlg.h"
#include "app/Resources.h"
#include "app/UserPrompts.h"

namespace varnelo {

CAboutDlg::CAboutDlg() : TemplateDialog(AboutTemplate()) {
  setWindowIcon(AppIcon());
}

CVRNDlg::CVRNDlg() : TemplateDialog(MainTemplate()), m_icon(AppIcon()) {
  OnClicked(kIdExit, [this] { OnExit(); });
  OnClicked(kIdLoadInputData, [this] { OnLoadInputData(); });
  OnClicked(kIdGeneralizePolylines, [this] { OnGeneralizePolylines(); });
  OnClicked(kIdCreateTinGrid, [this] { OnCreateTinGrid(); });
}

CVRNDlg::~CVRNDlg() = default;

bool CVRNDlg::OnInitDialog() {
  if (Template().style & kSystemMenu) {
    m_systemMenu = new QMenu(this);
    m_systemMenu->addSeparator();
    QAction* about = m_systemMenu->addAction(QString::fromUtf8(kAboutMenuText));
    connect(about, &QAction::triggered, this, [this] { OnSysCommand(kIdmAboutBox); });
  }
  setWindowIcon(m_icon);
  return true;
}

void CVRNDlg::contextMenuEvent(QContextMenuEvent* event) {
  if (m_systemMenu != nullptr) m_systemMenu->exec(event->globalPos());
}

void CVRNDlg::OnSysCommand(unsigned id) {
  if ((id & 0xFFF0) == kIdmAboutBox) {
    CAboutDlg about;
    about.DoModal();
  }
}

void CVRNDlg::OnLoadInputData() {
  // TODO(load): wired to the workspace's load action.
}

void CVRNDlg::OnGeneralizePolylines() {
  CGeneralizeDlg dialog(m_workspace);
  dialog.DoModal();
}

void CVRNDlg::OnCreateTinGrid() {
  CCreateDlg dialog(m_workspace);
  dialog.DoModal();
}

void CVRNDlg::OnExit() {
  ClearPoints(m_workspace.m_points);
  ClearPolylines(m_workspace.m_polylines);
  ClearPoints(m_workspace.m_gridPoints);
  OnOK();
}

}  // namespace varnelo
