#include "app/MapView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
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

// One notch of the wheel (120 eighths of a degree) zooms by this factor.
constexpr double kZoomPerNotch = 1.25;
// Between the owner's window and the map view placed beside it.
constexpr int kBesideGap = 8;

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

CMapCanvas::CMapCanvas(const Workspace& ws, QWidget* parent) : QWidget(parent), m_workspace(ws) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 150);
  TakeDataChange(Refit::Yes);
}

CMapCanvas::~CMapCanvas() = default;

void CMapCanvas::DataChanged(Refit refit) {
  if (ActionInProgress::Any()) {
    // The data may be half made: taken when the run ends.
    m_pendingChange = m_pendingChange == Refit::Yes ? Refit::Yes : refit;
    return;
  }
  TakeDataChange(refit);
}

void CMapCanvas::TakeDataChange(Refit refit) {
  m_extents = MapSceneExtents(m_workspace);
  m_extentsMeshRevision = m_workspace.m_mesh.Revision();
  // A view left as fitted shows the new data whole too, with room for a legend that came.
  if (refit == Refit::Yes || m_showsFit) {
    FitToData();
  } else {
    ScheduleRender();
  }
}

void CMapCanvas::RunStateChanged() {
  if (!ActionInProgress::Any() && m_pendingChange) {
    const Refit refit = *m_pendingChange;
    m_pendingChange.reset();
    TakeDataChange(refit);
    return;
  }
  ScheduleRender();  // the readout's height comes or goes with the run
}

void CMapCanvas::SetTinOfOtherData(bool other) {
  if (other == m_tinOfOtherData) return;
  m_tinOfOtherData = other;
  ScheduleRender();
}

void CMapCanvas::FitToData() {
  // The data beside the legend, as the command line's picture fits it.
  const SceneExtents fit = MapFitExtents(m_workspace, m_extents, m_tinOfOtherData);
  const SceneOptions options = MapSceneOptions(m_workspace, m_layers, PictureData(nullptr));
  m_view = FitScene(fit, width(), height(), options);
  m_showsFit = true;
  ScheduleRender();
}

void CMapCanvas::SetContourLines(PolylineList lines) {
  m_contourLines = std::move(lines);
  ScheduleRender();
}

void CMapCanvas::SetLayers(const MapLayers& layers) {
  m_layers = layers;
  ScheduleRender();
}

void CMapCanvas::ScheduleRender() {
  if (m_renderQueued) return;
  m_renderQueued = true;
  QTimer::singleShot(0, this, [this] {
    if (m_renderQueued) RenderNow();
  });
}

void CMapCanvas::RenderNow() {
  m_renderQueued = false;
  const bool running = ActionInProgress::Any();
  // A mesh changed without word (the window is told of every new TIN, but may be told late):
  // its extents and ramp are taken anew with it.
  if (!running && m_extentsMeshRevision != m_workspace.m_mesh.Revision()) {
    m_extents = MapSceneExtents(m_workspace);
    m_extentsMeshRevision = m_workspace.m_mesh.Revision();
  }
  MapLayers layers = m_layers;
  const TinDrawing* tinDrawing = layers.m_tin || layers.m_tinEdges ? CurrentTinDrawing(running) : nullptr;
  // During a run only a kept copy of the TIN is drawn: the mesh itself is not read.
  if (running && tinDrawing == nullptr) layers.m_tin = layers.m_tinEdges = false;
  DrawMapPicture(m_workspace, layers, m_view, PictureData(tinDrawing), m_image);
  update();
  if (m_cursor) Report(ReadoutAt(*m_cursor));
}

MapPictureData CMapCanvas::PictureData(const TinDrawing* tinDrawing) {
  MapPictureData picture;
  picture.m_extents = &m_extents;
  picture.m_tinDrawing = tinDrawing;
  picture.m_contours = m_contourLines.empty() ? nullptr : &m_contourLines;
  picture.m_labelFont = CurrentLabelFont();
  picture.m_dimTin = m_tinOfOtherData;
  return picture;
}

LabelFont* CMapCanvas::CurrentLabelFont() {
  const int pixels = SceneLabelPixels(height());
  if (pixels != m_labelFontPixels) {
    static const std::string file = FindLabelFontFile();
    m_labelFontPixels = pixels;
    m_labelFont.Open(file, pixels);
  }
  return m_labelFont.IsOpen() ? &m_labelFont : nullptr;
}

const TinDrawing* CMapCanvas::CurrentTinDrawing(bool running) {
  if (running) return m_tinDrawing && !m_tinDrawing->IsEmpty() ? m_tinDrawing.get() : nullptr;
  const Mesh25D& mesh = m_workspace.m_mesh;
  if (mesh.m_faces.empty()) {
    m_tinDrawing.reset();
    return nullptr;
  }
  if (!m_tinDrawing || m_tinDrawing->m_meshRevision != mesh.Revision())
    m_tinDrawing = std::make_unique<TinDrawing>(MakeTinDrawing(mesh));
  return m_tinDrawing.get();
}

std::optional<double> CMapCanvas::HeightAt(double x, double y) {
  const Mesh25D& mesh = m_workspace.m_mesh;
  if (ActionInProgress::Any() || mesh.m_faces.empty()) return std::nullopt;
  if (!m_locator || !m_locator->IsFor(mesh)) m_locator = std::make_unique<FaceLocator>(mesh);
  const Face25D* face = m_locator->Locate(x, y);
  if (face == nullptr) return std::nullopt;
  return FaceHeightAt(*face, x, y);
}

MapReadout CMapCanvas::ReadoutAt(QPointF position) {
  const WorldPoint world = m_view.PixelToWorld(position.x(), position.y());
  return MapReadout{world.x, world.y, HeightAt(world.x, world.y)};
}

void CMapCanvas::Report(const std::optional<MapReadout>& readout) {
  if (m_readoutChanged) m_readoutChanged(readout);
}

void CMapCanvas::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (m_image.m_width != width() || m_image.m_height != height()) {
    // Not drawn at this size yet: the last picture on the background until the new one follows.
    painter.fillRect(
        rect(), QColor(static_cast<int>(RedOf(kMapBackground)), static_cast<int>(GreenOf(kMapBackground)),
                       static_cast<int>(BlueOf(kMapBackground))));
  }
  if (m_image.m_width > 0 && m_image.m_height > 0) {
    // The pixels' bytes are R, G, B, A in memory: the image wraps them without a copy.
    const QImage picture(reinterpret_cast<const uchar*>(m_image.m_pixels.data()), m_image.m_width,
                         m_image.m_height, m_image.m_width * 4, QImage::Format_RGBA8888);
    painter.drawImage(0, 0, picture);
  }
  DrawScaleBar(painter, rect(), m_view);
  m_profileTool.Paint(painter, m_view, m_cursor);
}

void CMapCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_fitted || m_showsFit) {
    m_fitted = true;
    FitToData();
    return;
  }
  // The centre and the scale stay; the picture shows more or less around them.
  m_view.m_width = width();
  m_view.m_height = height();
  ScheduleRender();
}

void CMapCanvas::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0.0) return;
  const QPointF at = event->position();
  m_cursor = at;
  m_view.ZoomAbout(at.x(), at.y(), std::pow(kZoomPerNotch, notches));
  m_showsFit = false;
  ScheduleRender();
  Report(ReadoutAt(at));
  event->accept();
}

void CMapCanvas::mousePressEvent(QMouseEvent* event) {
  // The keys are the map's once it is clicked, whatever had them before.
  setFocus(Qt::MouseFocusReason);
  m_cursor = event->position();
  if (event->button() == Qt::LeftButton) {
    m_dragFrom = event->position();
    m_pressedAt = event->position();
    setCursor(Qt::ClosedHandCursor);
  } else if (event->button() == Qt::RightButton && m_profileTool.IsActive()) {
    EndProfileLine();
  }
}

void CMapCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  m_cursor = at;
  if (m_dragFrom && (event->buttons() & Qt::LeftButton) && at != *m_dragFrom) {
    m_view.PanByPixels(at.x() - m_dragFrom->x(), at.y() - m_dragFrom->y());
    m_showsFit = false;
    m_dragFrom = at;
    ScheduleRender();
  }
  if (m_profileTool.IsActive()) update();  // the rubber band follows
  Report(ReadoutAt(at));
}

void CMapCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_dragFrom) {
    const QPointF at = event->position();
    if (at != *m_dragFrom) {
      m_view.PanByPixels(at.x() - m_dragFrom->x(), at.y() - m_dragFrom->y());
      m_showsFit = false;
    }
    m_dragFrom.reset();
    unsetCursor();
    ScheduleRender();
    // A click, not a drag, adds a point to a profile line.
    constexpr double kClickSlack = 4.0;
    if (m_profileTool.IsActive() && m_pressedAt && std::abs(at.x() - m_pressedAt->x()) < kClickSlack &&
        std::abs(at.y() - m_pressedAt->y()) < kClickSlack) {
      m_profileTool.AddAtPixel(m_view, at);
      update();
    }
    m_pressedAt.reset();
  }
}

void CMapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  // The first click of the two added the last point.
  if (event->button() == Qt::LeftButton && m_profileTool.IsActive()) {
    m_pressedAt.reset();
    EndProfileLine();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void CMapCanvas::StartProfileLine() {
  m_profileTool.Start();
  setCursor(Qt::CrossCursor);
  update();
}

void CMapCanvas::CancelProfileLine() {
  if (!m_profileTool.IsActive()) return;
  m_profileTool.Cancel();
  unsetCursor();
  update();
}

void CMapCanvas::ClearProfileLine() {
  m_profileTool.ClearShown();
  update();
}

void CMapCanvas::EndProfileLine() {
  std::optional<std::vector<PlanarPoint>> line = m_profileTool.Finish();
  unsetCursor();
  update();
  if (m_profileLineEnded) m_profileLineEnded(std::move(line));
}

void CMapCanvas::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  m_cursor.reset();
  Report(std::nullopt);
}

void CMapCanvas::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F || event->key() == Qt::Key_Home) {
    FitToData();
    return;
  }
  if (m_profileTool.IsActive()) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      EndProfileLine();
      return;
    }
    if (event->key() == Qt::Key_Escape) {
      m_profileTool.Cancel();
      EndProfileLine();  // tells that nothing was drawn
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

QString OtherTinCaption(const std::string& fileName) {
  return QStringLiteral("TIN of ") + QString::fromStdString(fileName) +
         QString::fromUtf8(" \u2014 Create to build this drawing's");
}

QRect MapViewFrame(const std::optional<QRect>& remembered, const QSize& size, const QRect& owner,
                   const QRect& available) {
  if (remembered) return KeepInside(*remembered, available);
  QRect frame(QPoint(0, 0), size);
  if (owner.right() + kBesideGap + size.width() <= available.right()) {
    frame.moveTopLeft(QPoint(owner.right() + 1 + kBesideGap, owner.top()));
  } else if (owner.left() - kBesideGap - size.width() >= available.left()) {
    frame.moveTopLeft(QPoint(owner.left() - kBesideGap - size.width(), owner.top()));
  } else {
    frame.moveTopLeft(QPoint(available.right() + 1 - size.width(), owner.top()));
  }
  return KeepInside(frame, available);
}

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
  const std::array<const char*, kSwitches> names = {"Points",    "Polylines",  "TIN",
                                                    "TIN edges", "Grid nodes", "Hill shading"};
  const MapLayers& shown = m_canvas->Layers();
  const std::array<bool, kSwitches> initial = {shown.m_points,   shown.m_polylines, shown.m_tin,
                                               shown.m_tinEdges, shown.m_gridNodes, shown.m_hillShade};
  for (int i = 0; i < kSwitches; ++i) {
    auto* box = new QCheckBox(QString::fromUtf8(names[static_cast<std::size_t>(i)]), layers);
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
  m_runWatch = ActionInProgress::Watch([this] { RunStateChanged(); });

  resize(900, 650);
  m_remembered = restoreGeometry(QSettings().value(QString::fromUtf8(kMapViewGeometryKey)).toByteArray());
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
  if (!free) m_profileButton->setChecked(false);
  m_canvas->RunStateChanged();
  if (free) RefreshContoursSoon();
}

void CMapViewWnd::TakeProfileButton(bool on) {
  if (on) {
    m_canvas->StartProfileLine();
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
  if (profiles.front().m_stretches.empty()) {
    AppMessageBox(kProfileOffTinText);
    return;
  }
  std::size_t stations = 0;
  std::string csv = ProfileCsvText(lines, profiles, stations);
  constexpr int kPlotWidth = 720, kPlotHeight = 320;
  LabelFont font;
  const bool labels = font.Open(FindLabelFontFile(), SceneLabelPixels(kPlotHeight));
  ProfilePlotScale scale;
  const RgbaImage plot = DrawProfiles(profiles, kPlotWidth, kPlotHeight, labels ? &font : nullptr, scale);
  const std::string summary = "Length: " + FormatFixed2(profiles.front().m_length) +
                              "  Stations: " + std::to_string(stations) + "  " +
                              ExaggerationText(scale.m_exaggeration);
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
  if (interval && *interval > 0.0 && std::isfinite(*interval)) return interval;
  AppMessageBox(kContourIntervalMessage);
  return std::nullopt;
}

void CMapViewWnd::TakeContourSwitch() {
  if (!m_contourSwitch->isChecked()) {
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
  if (m_contourSwitch->isChecked() && !ShowContours(*interval)) SwitchContoursOff();
}

void CMapViewWnd::SwitchContoursOff() {
  const QSignalBlocker quiet(m_contourSwitch);
  m_contourSwitch->setChecked(false);
  m_contourInterval.reset();
  m_canvas->SetContourLines({});
}

bool CMapViewWnd::ShowContours(double interval) {
  std::optional<ContourResult> traced = TraceContours(interval);
  if (!traced) return false;
  if (!traced->m_error.empty()) {
    AppMessageBox(traced->m_error);
    return false;
  }
  m_contourInterval = interval;
  m_contoursMeshRevision = m_canvas->Data().m_mesh.Revision();
  m_canvas->SetContourLines(ContourDrawing(*traced, 0));
  return true;
}

std::optional<ContourResult> CMapViewWnd::TraceContours(double interval) {
  const Mesh25D& mesh = m_canvas->Data().m_mesh;
  ContourParameters parameters;
  parameters.m_levels = {interval, 0.0};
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

void CMapViewWnd::RefreshContours() {
  if (ActionInProgress::Any() || !m_contourInterval) return;  // the run's end comes back here
  if (m_contoursMeshRevision == m_canvas->Data().m_mesh.Revision()) return;
  if (!ShowContours(*m_contourInterval)) SwitchContoursOff();
}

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
