/*
 * Builds the map window and steers it: the canvas draws, while the panel's signals come to the
 * Take... methods, which check the input and pass the outcome to the canvas. Contours take the
 * longest path, from the interval's text through a trace under a progress window to lines on the
 * canvas, remembered with their interval and mesh revision so that a later change of the mesh can
 * retrace them. ActionInProgress ties it together: while a run is on, the controls that read the
 * mesh are disabled and refreshes wait. Window geometry is read at construction and stored on
 * hiding.
 */
#include "app/MapView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/MapOverlays.h"
#include "app/Settings.h"
#include "app/TemplateDialog.h"
#include "app/UserPrompts.h"
#include "render/Scene.h"
#include "workspace/ContourAction.h"
#include "workspace/DialogNumbers.h"
#include "workspace/ProfileAction.h"

namespace varnelo {

namespace {

// Between the owner's window and the map view placed beside it.
constexpr int kBesideGap = 8;

// Shrinks before it moves, so a frame that reaches the moves fits and pulling in one edge can't
// push out the opposite one. With 0 to 1919 available, a frame 400 wide at left 1800 ends at 2199;
// its right edge moves to 1919 and its left to 1520.
QRect KeepInside(QRect frame, const QRect& available) {
  frame.setWidth(std::min(frame.width(), available.width()));
  frame.setHeight(std::min(frame.height(), available.height()));
  if (frame.right() > available.right()) frame.moveRight(available.right());
  if (frame.bottom() > available.bottom()) frame.moveBottom(available.bottom());
  if (frame.left() < available.left()) frame.moveLeft(available.left());
  if (frame.top() < available.top()) frame.moveTop(available.top());
  return frame;
}

}  // namespace

QString OtherTinCaption(const std::string& fileName) {
  return QStringLiteral("TIN of ") + QString::fromStdString(fileName) +
         QString::fromUtf8(" \u2014 Create to build this drawing's");
}

QRect MapViewFrame(const std::optional<QRect>& remembered, const QSize& size, const QRect& owner,
                   const QRect& available) {
  if (remembered) return KeepInside(*remembered, available);
  QRect frame(QPoint(0, 0), size);
  // QRect's right() is left + width - 1, hence the extra 1 when placing but not when testing. An
  // owner ending at 899 and a width of 900 give 899 + 8 + 900 = 1807, which fits in 1919; the
  // window then starts at 908 and ends at 1807.
  if (owner.right() + kBesideGap + size.width() <= available.right()) {
    frame.moveTopLeft(QPoint(owner.right() + 1 + kBesideGap, owner.top()));
  } else if (owner.left() - kBesideGap - size.width() >= available.left()) {
    frame.moveTopLeft(QPoint(owner.left() - kBesideGap - size.width(), owner.top()));
  } else {
    // Neither side has room, so the window ends flush with the available area and covers part of
    // the owner: 900 wide in 0 to 1919, it starts at 1020.
    frame.moveTopLeft(QPoint(available.right() + 1 - size.width(), owner.top()));
  }
  return KeepInside(frame, available);
}

// The canvas comes first because the panel's initial states are read from it. The settings and the
// run state come last, when every control they touch exists.
CMapViewWnd::CMapViewWnd(const Workspace& ws, QWidget* parent) : QMainWindow(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Map View"));
  m_newProgressDlg = [] { return std::make_unique<CProgressDlg>(); };
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  auto* mapColumn = new QVBoxLayout;
  mapColumn->setSpacing(0);
  m_tinCaption = new QLabel(central);
  m_tinCaption->setStyleSheet(
      QStringLiteral("QLabel { background-color: #f6e7b0; color: #3d3000; padding: 4px; }"));
  m_tinCaption->hide();
  m_canvas = new CMapCanvas(ws, central);
  mapColumn->addWidget(m_tinCaption);
  mapColumn->addWidget(m_canvas, 1);
  row->addLayout(mapColumn, 1);

  m_panel = new QWidget(central);
  auto* panel = new QVBoxLayout(m_panel);
  panel->setContentsMargins(0, 0, 0, 0);
  auto* layers = new QGroupBox(QStringLiteral("Layers"), m_panel);
  auto* switches = new QVBoxLayout(layers);
  // The order here is a contract: `initial` below, the indices in TakeSwitches and the callers of
  // Switch() all count on it. A new layer has to be added to each of them at the same position.
  const std::array<const char*, kSwitches> names = {"Points",    "Polylines",  "TIN",
                                                    "TIN edges", "Grid nodes", "Hill shading"};
  const MapLayers& shown = m_canvas->Layers();
  const std::array<bool, kSwitches> initial = {shown.m_points,   shown.m_polylines, shown.m_tin,
                                               shown.m_tinEdges, shown.m_gridNodes, shown.m_hillShade};
  for (int i = 0; i < kSwitches; ++i) {
    auto* box = new QCheckBox(QString::fromUtf8(names[static_cast<std::size_t>(i)]), layers);
    // Set before the connection is made, so the initial state does not come back through
    // TakeSwitches.
    box->setChecked(initial[static_cast<std::size_t>(i)]);
    box->setFocusPolicy(Qt::NoFocus);  // the keys stay with the map
    connect(box, &QCheckBox::toggled, this, [this] { TakeSwitches(); });
    switches->addWidget(box);
    m_switches[static_cast<std::size_t>(i)] = box;
  }
  panel->addWidget(layers);

  auto* contours = new QGroupBox(QStringLiteral("Contours"), m_panel);
  auto* contourRows = new QVBoxLayout(contours);
  auto* intervalRow = new QHBoxLayout;
  m_contourSwitch = new QCheckBox(QStringLiteral("Every"), contours);
  m_contourSwitch->setFocusPolicy(Qt::NoFocus);
  // The box starts with the accepted text, so leaving it untouched is not taken for an edit.
  m_acceptedInterval = QStringLiteral("1");
  m_contourIntervalBox = new QLineEdit(m_acceptedInterval, contours);
  m_contourIntervalBox->setMaximumWidth(60);
  // Only a click takes the keyboard here: the map keeps it otherwise.
  m_contourIntervalBox->setFocusPolicy(Qt::ClickFocus);
  intervalRow->addWidget(m_contourSwitch);
  intervalRow->addWidget(m_contourIntervalBox);
  intervalRow->addWidget(new QLabel(QStringLiteral("m"), contours));
  contourRows->addLayout(intervalRow);
  m_saveContoursButton = new QPushButton(QStringLiteral("&Save Contours..."), contours);
  m_saveContoursButton->setFocusPolicy(Qt::NoFocus);
  contourRows->addWidget(m_saveContoursButton);
  connect(m_contourSwitch, &QCheckBox::toggled, this, [this] { TakeContourSwitch(); });
  connect(m_contourIntervalBox, &QLineEdit::editingFinished, this, [this] { TakeIntervalEdit(); });
  // Enter ends the typing: the keys are the map's again.
  connect(m_contourIntervalBox, &QLineEdit::returnPressed, this, [this] { m_canvas->setFocus(); });
  connect(m_saveContoursButton, &QPushButton::clicked, this, [this] { OnSaveContours(); });
  panel->addWidget(contours);

  auto* profile = new QGroupBox(QStringLiteral("Profile"), m_panel);
  auto* profileRows = new QVBoxLayout(profile);
  m_profileButton = new QPushButton(QStringLiteral("Draw &Line..."), profile);
  m_profileButton->setCheckable(true);
  m_profileButton->setFocusPolicy(Qt::NoFocus);
  m_profileButton->setToolTip(
      QStringLiteral("Click the line's points on the map; double-click, Enter or the right button ends it, "
                     "Esc drops it."));
  profileRows->addWidget(m_profileButton);
  connect(m_profileButton, &QPushButton::toggled, this, [this](bool on) { TakeProfileButton(on); });
  // The canvas calls this when a line ends, with no value if it was dropped. The button's signal
  // is blocked because unchecking it would otherwise run TakeProfileButton(false) and cancel the
  // line just finished; the status message that call would have cleared is cleared here instead.
  m_canvas->m_profileLineEnded = [this](std::optional<std::vector<PlanarPoint>> line) {
    const QSignalBlocker quiet(m_profileButton);
    m_profileButton->setChecked(false);
    statusBar()->clearMessage();
    if (line) ShowProfile(*line);
  };
  panel->addWidget(profile);

  m_fitButton = new QPushButton(QStringLiteral("&Fit to Data"), m_panel);
  m_fitButton->setFocusPolicy(Qt::NoFocus);
  connect(m_fitButton, &QPushButton::clicked, this, [this] { m_canvas->FitToData(); });
  panel->addWidget(m_fitButton);
  auto* help = new QLabel(QStringLiteral("Wheel: zoom\nDrag: pan\nF, Home: fit"), m_panel);
  help->setEnabled(false);
  panel->addWidget(help);
  panel->addStretch(1);
  row->addWidget(m_panel);
  setCentralWidget(central);

  for (QLabel*& label : m_readout) {
    label = new QLabel(this);
    label->setMinimumWidth(140);
    statusBar()->addWidget(label);
  }
  m_canvas->m_readoutChanged = [this](const std::optional<MapReadout>& readout) { ShowReadout(readout); };
  // The callback captures this window, so the destructor has to give the number back to Unwatch.
  m_runWatch = ActionInProgress::Watch([this] { RunStateChanged(); });

  resize(900, 650);
  // Without stored geometry restoreGeometry returns false and the size set above stands;
  // PlaceBeside then chooses the position instead of keeping a remembered one.
  m_remembered = restoreGeometry(QSettings().value(QString::fromUtf8(kMapViewGeometryKey)).toByteArray());
  // Brings the controls in line with a run that may already be under way when the window is made.
  RunStateChanged();
  m_canvas->setFocus();
}

CMapViewWnd::~CMapViewWnd() {
  ActionInProgress::Unwatch(m_runWatch);
}

void CMapViewWnd::PlaceBeside(const QWidget& owner) {
  const QScreen* screen = owner.screen();
  if (screen == nullptr) return;
  // This window's frame is not known before it is shown: the owner's is taken for it.
  const QRect ownerFrame = owner.frameGeometry();
  const QRect ownerInside = owner.geometry();
  // The thickness of the owner's frame on each side: a frame top at 0 and an inside top at 30 give
  // a top margin of 30. Added to this window's inside it estimates the outer frame, and the same
  // margins are taken off again before resizing.
  const QMargins frame(ownerInside.left() - ownerFrame.left(), ownerInside.top() - ownerFrame.top(),
                       ownerFrame.right() - ownerInside.right(), ownerFrame.bottom() - ownerInside.bottom());
  const std::optional<QRect> remembered =
      m_remembered ? std::optional<QRect>(geometry().marginsAdded(frame)) : std::nullopt;
  const QSize size = geometry().marginsAdded(frame).size();
  const QRect placed = MapViewFrame(remembered, size, ownerFrame, screen->availableGeometry());
  // The size is the inside's, the position the frame's, as the window system places frames.
  resize(placed.marginsRemoved(frame).size());
  move(placed.topLeft());
}

void CMapViewWnd::DataChanged(CMapCanvas::Refit refit) {
  m_canvas->DataChanged(refit);
  RefreshContoursSoon();
}

void CMapViewWnd::SetTinSource(const std::string& otherFile) {
  m_canvas->SetTinOfOtherData(!otherFile.empty());
  m_tinCaption->setText(otherFile.empty() ? QString() : OtherTinCaption(otherFile));
  m_tinCaption->setVisible(!otherFile.empty());
}

void CMapViewWnd::RunStateChanged() {
  const bool free = !ActionInProgress::Any();
  for (QWidget* readsTheMesh : std::initializer_list<QWidget*>{m_contourSwitch, m_contourIntervalBox,
                                                               m_saveContoursButton, m_profileButton}) {
    readsTheMesh->setEnabled(free);
  }
  // Unchecking emits toggled, so a half-drawn line is cancelled through TakeProfileButton when a
  // run begins.
  if (!free) m_profileButton->setChecked(false);
  m_canvas->RunStateChanged();
  // The mesh may have changed during the run; RefreshContours compares revisions and does nothing
  // if it did not.
  if (free) RefreshContoursSoon();
}

void CMapViewWnd::TakeProfileButton(bool on) {
  if (on) {
    m_canvas->StartProfileLine();
    // Enter and Esc, which end or drop the line, have to reach the canvas.
    m_canvas->setFocus();
    statusBar()->showMessage(m_profileButton->toolTip());
  } else {
    m_canvas->CancelProfileLine();
    statusBar()->clearMessage();
  }
}

void CMapViewWnd::ShowProfile(const std::vector<PlanarPoint>& line) {
  const Workspace& ws = m_canvas->Data();
  if (ws.m_mesh.m_faces.empty()) {
    AppMessageBox(kProfileNoTinText);
    return;
  }
  const std::vector<ProfileLine> lines = {{"drawn on the map", line}};
  const std::vector<Profile> profiles = TraceProfiles(ws, lines, 0.0);
  // One line goes in, so front() is its profile; no stretches means that the line nowhere crosses
  // the TIN.
  if (profiles.front().m_stretches.empty()) {
    AppMessageBox(kProfileOffTinText);
    return;
  }
  std::size_t stations = 0;
  std::string csv = ProfileCsvText(lines, profiles, stations);
  constexpr int kPlotWidth = 720, kPlotHeight = 320;
  LabelFont font;
  // A font that can't be opened costs the plot its labels, not the profile.
  const bool labels = font.Open(FindLabelFontFile(), SceneLabelPixels(kPlotHeight));
  ProfilePlotScale scale;
  const RgbaImage plot = DrawProfiles(profiles, kPlotWidth, kPlotHeight, labels ? &font : nullptr, scale);
  const std::string summary = "Length: " + FormatFixed2(profiles.front().m_length) +
                              "  Stations: " + std::to_string(stations) + "  " +
                              ExaggerationText(scale.m_exaggeration);
  // There is one profile window at a time: assigning the new one destroys the one before.
  m_profileWindow = std::make_unique<CProfileWnd>(plot, summary, std::move(csv), this);
  connect(m_profileWindow.get(), &QDialog::finished, m_canvas, [this] { m_canvas->ClearProfileLine(); });
  m_profileWindow->show();
  m_profileWindow->raise();
}

void CMapViewWnd::TakeSwitches() {
  const auto on = [this](int i) { return Switch(i)->isChecked(); };
  MapLayers layers;
  layers.m_points = on(0);
  layers.m_polylines = on(1);
  layers.m_tin = on(2);
  layers.m_tinEdges = on(3);
  layers.m_gridNodes = on(4);
  layers.m_hillShade = on(5);
  m_canvas->SetLayers(layers);
}

std::optional<double> CMapViewWnd::ContourInterval() {
  const std::optional<double> interval =
      ReadWholeNumber(m_contourIntervalBox->text().trimmed().toStdString());
  // The comparison turns away zero, negative numbers and NaN, the second test infinity. The box
  // keeps the refused text; putting back the accepted one is left to the callers.
  if (interval && *interval > 0.0 && std::isfinite(*interval)) return interval;
  AppMessageBox(kContourIntervalMessage);
  return std::nullopt;
}

void CMapViewWnd::TakeContourSwitch() {
  if (!m_contourSwitch->isChecked()) {
    // Forgetting the interval is what stops later mesh changes from tracing again.
    m_contourInterval.reset();
    m_canvas->SetContourLines({});
    return;
  }
  const std::optional<double> interval = ContourInterval();
  if (!interval) {
    m_contourIntervalBox->setText(m_acceptedInterval);
    SwitchContoursOff();
    return;
  }
  m_acceptedInterval = m_contourIntervalBox->text();
  if (!ShowContours(*interval)) SwitchContoursOff();
}

void CMapViewWnd::TakeIntervalEdit() {
  // Enter and the loss of the keyboard both end an edit: the second finds nothing new.
  if (m_contourIntervalBox->text() == m_acceptedInterval) return;
  const std::optional<double> interval = ContourInterval();
  if (!interval) {
    m_contourIntervalBox->setText(m_acceptedInterval);
    return;
  }
  m_acceptedInterval = m_contourIntervalBox->text();
  // With the switch off the new text is only accepted, and serves when the contours are next
  // switched on.
  if (m_contourSwitch->isChecked() && !ShowContours(*interval)) SwitchContoursOff();
}

// With the signal blocked TakeContourSwitch does not run, so the interval and the lines are
// cleared here too.
void CMapViewWnd::SwitchContoursOff() {
  const QSignalBlocker quiet(m_contourSwitch);
  m_contourSwitch->setChecked(false);
  m_contourInterval.reset();
  m_canvas->SetContourLines({});
}

// On false the earlier interval and lines are still in place; each caller follows up with
// SwitchContoursOff, which clears them. A declined or cancelled trace ends silently, an error is
// shown first.
bool CMapViewWnd::ShowContours(double interval) {
  std::optional<ContourResult> traced = TraceContours(interval);
  if (!traced) return false;
  if (!traced->m_error.empty()) {
    AppMessageBox(traced->m_error);
    return false;
  }
  m_contourInterval = interval;
  // Recorded so that the refresh queued by the end of this trace's own run finds nothing new and
  // does not trace a second time.
  m_contoursMeshRevision = m_canvas->Data().m_mesh.Revision();
  m_canvas->SetContourLines(ContourDrawing(*traced, 0));
  return true;
}

std::optional<ContourResult> CMapViewWnd::TraceContours(double interval) {
  const Mesh25D& mesh = m_canvas->Data().m_mesh;
  ContourParameters parameters;
  parameters.m_levels = {interval, 0.0};
  // No faces gives an empty result rather than nothing, so ShowContours succeeds without lines,
  // the switch stays on and the contours appear once a later mesh has faces.
  if (mesh.m_faces.empty()) return ContourResult{};
  // An interval that gives too many levels is refused by the trace at once; one that gives
  // lines by the million is the user's to choose.
  const ContourEstimate estimate = EstimateContours(mesh, parameters.m_levels);
  if (estimate.levels <= static_cast<double>(kMaxContourLevels) && estimate.vertices > kManyContourVertices &&
      !Prompts().AskYesNo(ManyContourVerticesQuestion(interval, estimate.vertices))) {
    return std::nullopt;
  }
  ContourResult traced;
  {
    // Marks a run for as long as the mesh is being read, which disables the panel's mesh controls.
    // The block ends it before the keyboard goes back to the map and before a caller shows any
    // message.
    const ActionInProgress tracing;
    ShownProgress progress(m_newProgressDlg(), *m_panel);
    if (!progress.IsShown()) return std::nullopt;
    traced = MakeContoursAside(mesh, parameters, *progress);
  }
  m_canvas->setFocus();
  if (traced.m_cancelled) return std::nullopt;
  return traced;
}

void CMapViewWnd::RefreshContoursSoon() {
  // From the event loop: not inside the action or the call that told of the change.
  QTimer::singleShot(0, this, [this] { RefreshContours(); });
}

// Several refreshes may be queued for one change: the first one traces, and the rest find the
// revision already matched.
void CMapViewWnd::RefreshContours() {
  if (ActionInProgress::Any() || !m_contourInterval) return;  // the run's end comes back here
  if (m_contoursMeshRevision == m_canvas->Data().m_mesh.Revision()) return;
  if (!ShowContours(*m_contourInterval)) SwitchContoursOff();
}

// Saves a fresh trace at the interval in the box, not the lines on the map, so it works with the
// contours switched off. The path is asked for before the trace, so backing out there costs no
// waiting.
void CMapViewWnd::OnSaveContours() {
  if (ActionInProgress::Any()) return;
  if (m_canvas->Data().m_mesh.m_faces.empty()) {
    AppMessageBox(kNoTinForContoursMessage);
    return;
  }
  const std::optional<double> interval = ContourInterval();
  if (!interval) return;
  const std::optional<std::string> path = Prompts().AskSavePath(kDxfFilter, kDxfExtension);
  if (!path) return;
  const std::optional<ContourResult> contours = TraceContours(*interval);
  if (!contours) return;
  if (!contours->m_error.empty()) {
    AppMessageBox(contours->m_error);
    return;
  }
  ContourParameters parameters;
  // Must be the levels TraceContours used, since the result and its parameters are handed over
  // separately.
  parameters.m_levels = {*interval, 0.0};
  for (const std::string& message : SaveContours(*contours, parameters, *path)) AppMessageBox(message);
}

void CMapViewWnd::ShowReadout(const std::optional<MapReadout>& readout) {
  if (!readout) {
    for (QLabel* label : m_readout) label->clear();
    return;
  }
  XReadout()->setText(QStringLiteral("X: ") + ReadoutNumber(readout->m_x));
  YReadout()->setText(QStringLiteral("Y: ") + ReadoutNumber(readout->m_y));
  // Blank outside the TIN: no height there.
  ZReadout()->setText(readout->m_z ? QStringLiteral("Z: ") + ReadoutNumber(*readout->m_z) : QString());
}

void CMapViewWnd::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  // Spontaneous hides come from the window system, as when minimizing; only a hide by the program
  // itself, closing included, stores the geometry the constructor reads.
  if (!event->spontaneous()) QSettings().setValue(QString::fromUtf8(kMapViewGeometryKey), saveGeometry());
}

void CMapViewWnd::closeEvent(QCloseEvent* event) {
  // A contour trace of this window may be under way, its progress window over it.
  if (ActionInProgress::Any()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace varnelo
