/*
 * Runs the main window, whose buttons, context menu, shortcuts and file drops lead to handlers
 * that load, generalize, triangulate, measure or show one workspace held by the dialog. The map
 * view and the other dialogs are built on that same workspace, so a handler that may have changed
 * it calls WorkspaceChanged to refresh an existing view. Loading goes through LoadFile, which on
 * success records the path in m_inputPath; a Create copies that path to m_tinPath, and a
 * difference between the two marks a TIN older than the loaded drawing. Loads and volume runs hold
 * an ActionInProgress, which the menu and drop entry points test first.
 */
#include "app/VRNDlg.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <cmath>

#include "app/AppIcon.h"
#include "app/CreateDlg.h"
#include "app/GeneralizeDlg.h"
#include "app/MapView.h"
#include "app/ProgressDlg.h"
#include "app/Resources.h"
#include "app/UserPrompts.h"
#include "import/PointColumns.h"
#include "workspace/CreateAction.h"
#include "workspace/DialogNumbers.h"
#include "workspace/LoadAction.h"
#include "workspace/VolumeAction.h"

namespace varnelo {

// The counts are read from the workspace, so this has to run after the load: 12 points and 3
// polylines from a.dxf give "a.dxf: 12 points, 3 polylines".
std::string LoadedFileText(const std::string& name, const Workspace& ws) {
  return name + ": " + std::to_string(ws.m_points.size()) + " points, " +
         std::to_string(ws.m_polylines.size()) + " polylines";
}

CAboutDlg::CAboutDlg() : TemplateDialog(AboutTemplate()) {
  setWindowIcon(AppIcon());
}

// Handlers are stored by control id, so they can be registered before DoModal builds the controls.
CVRNDlg::CVRNDlg() : TemplateDialog(MainTemplate()), m_icon(AppIcon()) {
  OnClicked(kIdExit, [this] { OnExit(); });
  OnClicked(kIdLoadInputData, [this] { OnLoadInputData(); });
  OnClicked(kIdGeneralizePolylines, [this] { OnGeneralizePolylines(); });
  OnClicked(kIdCreateTinGrid, [this] { OnCreateTinGrid(); });
  OnClicked(kIdMapView, [this] { OnMapView(); });
}

CVRNDlg::~CVRNDlg() = default;

bool CVRNDlg::OnInitDialog() {
  // Without this style there is no menu, and the shortcuts set up below do not exist either.
  if (Template().style & kSystemMenu) {
    m_systemMenu = new QMenu(this);
    QAction* map = m_systemMenu->addAction(QString::fromUtf8(kMapViewMenuText));
    connect(map, &QAction::triggered, this, [this] { OnSysCommand(kIdmMapView); });
    map->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    map->setShortcutContext(Qt::WindowShortcut);
    // A shortcut fires only for an action that belongs to a widget of the active window; being in
    // the popup menu alone would not be enough.
    addAction(map);
    QAction* volumes = m_systemMenu->addAction(QString::fromUtf8(kVolumesMenuText));
    connect(volumes, &QAction::triggered, this, [this] { OnSysCommand(kIdmVolumes); });
    m_systemMenu->addSeparator();
    QAction* about = m_systemMenu->addAction(QString::fromUtf8(kAboutMenuText));
    connect(about, &QAction::triggered, this, [this] { OnSysCommand(kIdmAboutBox); });
    // The context menu is easy to miss: F1 opens the About box too, and the menu shows it.
    about->setShortcut(QKeySequence(Qt::Key_F1));
    about->setShortcutContext(Qt::WindowShortcut);
    addAction(about);
  }
  setWindowIcon(m_icon);
  setAcceptDrops(true);
  return true;
}

void CVRNDlg::OnShowWindow(bool show) {
  // The map view belongs to this window and goes with it.
  if (!show && m_mapView != nullptr) m_mapView->close();
}

void CVRNDlg::contextMenuEvent(QContextMenuEvent* event) {
  if (m_systemMenu != nullptr && !ActionInProgress::Any()) m_systemMenu->exec(event->globalPos());
}

// The low four bits of the id are ignored (0x0013 counts as 0x0010), so menu ids must differ above
// them. The action test is repeated here because shortcuts arrive without passing
// contextMenuEvent.
void CVRNDlg::OnSysCommand(unsigned id) {
  if (ActionInProgress::Any()) return;
  if ((id & 0xFFF0) == kIdmAboutBox) {
    CAboutDlg about;
    about.DoModal();
  } else if ((id & 0xFFF0) == kIdmMapView) {
    OnMapView();
  } else if ((id & 0xFFF0) == kIdmVolumes) {
    OnVolumes();
  }
}

void CVRNDlg::OnMapView() {
  if (m_mapView == nullptr) {
    m_mapView = std::make_unique<CMapViewWnd>(m_workspace);
    m_mapView->PlaceBeside(*this);
    // SetTinSource calls are skipped while no view exists, so a new view has to be told now.
    ShowTinSource();
  }
  m_mapView->show();
  m_mapView->raise();
  m_mapView->activateWindow();
}

// Asks for a base until it gets a usable one: a number is a level, a blank answer leads on to a
// file choice, and cancelling either question ends the command.
void CVRNDlg::OnVolumes() {
  if (m_workspace.m_mesh.m_faces.empty()) {
    AppMessageBox(kVolumeNoTinText);
    return;
  }
  VolumeRequest request;
  for (;;) {
    const std::optional<std::string> level = Prompts().AskText(kVolumesTitle, kVolumeBaseLevelQuestion, "");
    if (!level) return;
    // This also holds for an empty answer, so pressing OK on the untouched field chooses a file.
    if (level->find_first_not_of(" \t") == std::string::npos) {
      const std::optional<OpenChoice> base = Prompts().AskOpenFile(kLoadFilter, kDxfExtension);
      if (!base) return;
      request.basePath = base->path;
      request.import.completeDxf = base->filterIndex == kCompleteDxfFilterIndex;
      break;
    }
    const std::optional<double> number = ReadWholeNumber(*level);
    // An infinite or NaN level is refused like text that is no number, and the question is asked
    // again.
    if (number && std::isfinite(*number)) {
      request.baseLevel = *number;
      break;
    }
    AppMessageBox(kVolumeBaseLevelMessage);
  }
  VolumeOutcome outcome;
  {
    // The block ends the run before any result is shown. Locals are destroyed in reverse order, so
    // the progress window goes while the action still counts as running.
    const ActionInProgress measuring;
    ShownProgress progress(std::make_unique<CProgressDlg>(), *this);
    if (!progress.IsShown()) return;
    outcome = MeasureWorkspaceVolumes(m_workspace, request, *progress);
  }
  if (outcome.cancelled) return;
  if (!outcome.failure.empty()) {
    AppMessageBox(outcome.failure);
    return;
  }
  const std::string against =
      request.basePath
          ? "Base: " + QFileInfo(QFile::decodeName(request.basePath->c_str())).fileName().toStdString()
          : "Base level: " + FormatGeneral(request.baseLevel);
  Prompts().ShowReport(kVolumesTitle, against + "\n\n" + VolumeReportText(outcome.figures));
}

// Only a load asks the view to refit; after other changes the view is updated without that
// request.
void CVRNDlg::WorkspaceChanged(bool loaded) {
  if (m_mapView != nullptr) m_mapView->DataChanged(loaded ? CMapCanvas::Refit::Yes : CMapCanvas::Refit::No);
}

void CVRNDlg::InputLoaded(const std::string& path) {
  // The path must be set before ShowTinSource, which compares it with m_tinPath.
  m_inputPath = path;
  ShowTinSource();
  WorkspaceChanged(true);
}

void CVRNDlg::ShowTinSource() {
  if (m_mapView == nullptr) return;
  // A load keeps the TIN of the drawing loaded before, until the next Create.
  const bool other = !m_workspace.m_mesh.m_faces.empty() && m_tinPath != m_inputPath;
  // After a Create on a.dxf and a load of b.dxf the view is given "a.dxf"; the next Create makes
  // the paths equal and the name is cleared.
  m_mapView->SetTinSource(other ? QFileInfo(QFile::decodeName(m_tinPath.c_str())).fileName().toStdString()
                                : std::string());
}

// Takes the first local file ending in .dxf, in any case, and ignores the rest: notes.txt followed
// by A.DXF gives A.DXF. Empty when there is none.
std::string DroppedDxfPath(const QMimeData& data) {
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile() && url.toLocalFile().endsWith(QStringLiteral(".dxf"), Qt::CaseInsensitive)) {
      return QFile::encodeName(url.toLocalFile()).toStdString();
    }
  }
  return {};
}

void CVRNDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (!ActionInProgress::Any() && event->mimeData() != nullptr &&
      !DroppedDxfPath(*event->mimeData()).empty()) {
    // Qt delivers the drop only if the drag was accepted here.
    event->acceptProposedAction();
  }
}

void CVRNDlg::dropEvent(QDropEvent* event) {
  // Tested again, since an action may have begun after the drag entered.
  if (ActionInProgress::Any() || event->mimeData() == nullptr) return;
  const std::string path = DroppedDxfPath(*event->mimeData());
  if (path.empty()) return;
  event->acceptProposedAction();
  LoadFile(path);
}

void CVRNDlg::OnLoadInputData() {
  const std::optional<OpenChoice> choice = Prompts().AskOpenFile(kLoadFilter, kDxfExtension);
  if (!choice) return;
  ImportOptions options;
  options.completeDxf = choice->filterIndex == kCompleteDxfFilterIndex;
  LoadFile(choice->path, options);
}

// Title, file text and m_inputPath change only after a successful load; a cancelled question or a
// failure returns before them.
void CVRNDlg::LoadFile(const std::string& path, ImportOptions options) {
  LoadOutcome outcome{};
  {
    const ActionInProgress loading;
    outcome = LoadInputData(m_workspace, path, nullptr, options);
  }
  // A point file whose columns say nothing of their order: ask for it, then read it again.
  while (outcome.needsColumns) {
    const std::string question = "Line " + std::to_string(outcome.columnsLine) + " has " +
                                 std::to_string(outcome.columnsFound) +
                                 " columns and no header names them.\n\n" + kColumnOrderQuestion;
    // The field starts with the last order that parsed; a refused one is not kept.
    const std::optional<std::string> order = Prompts().AskText(AppTitle(), question, options.columns);
    if (!order) return;
    PointColumns columns;
    std::string refused;
    // The parse only checks the answer here; the load is given the text itself.
    if (!ParseColumnOrder(*order, columns, refused)) {
      AppMessageBox(refused);
      continue;
    }
    options.columns = *order;
    // Lives to the end of this pass, so no action is running when the question is asked again.
    const ActionInProgress loading;
    outcome = LoadInputData(m_workspace, path, nullptr, options);
  }
  if (!outcome.opened) {
    AppMessageBox(kErrorOpeningFile);
    return;
  }
  if (LoadFailed(outcome)) {
    AppMessageBox(outcome.failure);
    return;
  }
  const QString name = QFileInfo(QFile::decodeName(path.c_str())).fileName();
  setWindowTitle(QString::fromUtf8(MainTemplate().caption) + QStringLiteral(" - ") + name);
  SetItemText(kIdLoadedFileText, LoadedFileText(name.toStdString(), m_workspace));
  // Done before the report, so an open map view already has the new data when the message appears.
  InputLoaded(path);
  // A pass that ended with an error is no success: the report says so and warns.
  std::string report = LoadReportText(m_workspace, outcome);
  if (!outcome.passedOver.empty())
    report += "\n" + CompleteReaderHintText(outcome, kCompleteReaderHow) + "\n";
  AppMessageBox(report, LoadHadErrors(outcome) ? MessageIcon::Exclamation : MessageIcon::Information);
}

void CVRNDlg::OnGeneralizePolylines() {
  CGeneralizeDlg dialog(m_workspace);
  dialog.DoModal();
  // Runs however the dialog was closed, since its result is not examined.
  WorkspaceChanged(false);
}

void CVRNDlg::OnCreateTinGrid() {
  CCreateDlg dialog(m_workspace);
  // The view shows each new TIN as soon as its run ends, while the dialog stays open.
  dialog.m_created = [this] {
    // The TIN now comes from the current input, which ShowTinSource must know before it compares
    // the paths.
    m_tinPath = m_inputPath;
    ShowTinSource();
    WorkspaceChanged(false);
  };
  // Passing the owner limits modality to this window, so the map view stays usable during the
  // dialog.
  dialog.DoModal(this);
  WorkspaceChanged(false);
  ReleaseBuildMemory();  // the next build is a while away
}

void CVRNDlg::OnExit() {
  // The view is closed before the data it displays is emptied, and OnOK comes last because it ends
  // the dialog.
  if (m_mapView != nullptr) m_mapView->close();
  ClearPoints(m_workspace.m_points);
  ClearPolylines(m_workspace.m_polylines);
  ClearPoints(m_workspace.m_gridPoints);
  OnOK();
}

}  // namespace varnelo
