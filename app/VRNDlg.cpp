#include "app/VRNDlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>

#include "app/AppIcon.h"
#include "app/CreateDlg.h"
#include "app/GeneralizeDlg.h"
#include "app/Resources.h"
#include "app/UserPrompts.h"
#include "workspace/CreateAction.h"
#include "workspace/LoadAction.h"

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
    // The context menu is easy to miss: F1 opens the About box too, and the menu shows it.
    about->setShortcut(QKeySequence(Qt::Key_F1));
    about->setShortcutContext(Qt::WindowShortcut);
    addAction(about);
  }
  setWindowIcon(m_icon);
  return true;
}

void CVRNDlg::contextMenuEvent(QContextMenuEvent* event) {
  if (m_systemMenu != nullptr && !ActionInProgress::Any()) m_systemMenu->exec(event->globalPos());
}

void CVRNDlg::OnSysCommand(unsigned id) {
  if (ActionInProgress::Any()) return;
  if ((id & 0xFFF0) == kIdmAboutBox) {
    CAboutDlg about;
    about.DoModal();
  }
}

void CVRNDlg::OnLoadInputData() {
  const std::optional<std::string> path = Prompts().AskOpenPath(kDxfFilter, kDxfExtension);
  if (!path) return;
  LoadOutcome outcome{};
  {
    const ActionInProgress loading;
    outcome = LoadInputData(m_workspace, *path);
  }
  if (!outcome.opened) {
    AppMessageBox(kErrorOpeningFile);
    return;
  }
  // A pass that ended with an error is no success: the report says so and warns.
  AppMessageBox(LoadReportText(m_workspace, outcome),
                LoadHadErrors(outcome) ? MessageIcon::Exclamation : MessageIcon::Information);
}

void CVRNDlg::OnGeneralizePolylines() {
  CGeneralizeDlg dialog(m_workspace);
  dialog.DoModal();
}

void CVRNDlg::OnCreateTinGrid() {
  CCreateDlg dialog(m_workspace);
  dialog.DoModal();
  ReleaseBuildMemory();  // the next build is a while away
}

void CVRNDlg::OnExit() {
  ClearPoints(m_workspace.m_points);
  ClearPolylines(m_workspace.m_polylines);
  ClearPoints(m_workspace.m_gridPoints);
  OnOK();
}

}  // namespace varnelo
