#include "app/MapView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "app/MapOverlays.h"
#include "app/Settings.h"
#include "app/TemplateDialog.h"
#include "app/UserPrompts.h"
#include "workspace/ContourAction.h"
#include "workspace/DialogNumbers.h"

namespace varnelo {

namespace {

// One notch of the wheel (120 eighths of a degree) zooms by this factor.
constexpr double kZoomPerNotch = 1.25;

}  // namespace

CMapCanvas::CMapCanvas(const Workspace& ws, QWidget* parent) : QWidget(parent), m_workspace(ws) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 150);
  DataChanged(Refit::Yes);
}

CMapCanvas::~CMapCanvas() = default;

void CMapCanvas::DataChanged(Refit refit) {
  m_locator.reset();     // its faces may be gone
  m_tinDrawing.reset();  // it shows the mesh as it was
  m_contoursStale = true;
  m_extents = MapSceneExtents(m_workspace);
  if (refit == Refit::Yes) {
    FitToData();
  } else {
    ScheduleRender();
  }
}

void CMapCanvas::FitToData() {
  // The data centred in the whole canvas: the legend lies over the picture's corner.
  SceneOptions options = MapSceneOptions(m_workspace, m_layers, MapPictureData{});
  options.m_drawLegend = false;
  m_view = FitScene(m_extents, width(), height(), options);
  ScheduleRender();
}

bool CMapCanvas::SetContourInterval(std::optional<double> interval, std::string& message) {
  m_contourInterval = interval;
  m_contourLines.clear();
  ScheduleRender();
  if (!interval) return true;
  // Traced at once to report a refused interval at once; the drawing reuses them.
  message = TraceContourLines();
  return message.empty();
}

std::string CMapCanvas::TraceContourLines() {
  ContourParameters parameters;
  parameters.m_levels = {*m_contourInterval, 0.0};
  const ContourResult traced = MakeContours(m_workspace.m_mesh, parameters);
  m_contourLines = ContourDrawing(traced, 0);
  m_contoursStale = false;
  return traced.m_error;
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
  // While a run is in progress the workspace is being rebuilt: the last picture stays.
  if (ActionInProgress::Any()) {
    m_renderQueued = false;
    return;
  }
  m_renderQueued = false;
  if (m_contourInterval && m_contoursStale) TraceContourLines();
  const TinDrawing* tinDrawing = m_layers.m_tin || m_layers.m_tinEdges ? CurrentTinDrawing() : nullptr;
  DrawMapPicture(m_workspace, m_layers, m_view, PictureData(tinDrawing), m_image);
  update();
}

MapPictureData CMapCanvas::PictureData(const TinDrawing* tinDrawing) {
  MapPictureData picture;
  picture.m_extents = &m_extents;
  picture.m_tinDrawing = tinDrawing;
  picture.m_contours = m_contourInterval ? &m_contourLines : nullptr;
  picture.m_labelFont = CurrentLabelFont();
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

const TinDrawing* CMapCanvas::CurrentTinDrawing() {
  const std::vector<Face25D*>& faces = m_workspace.m_mesh.m_faces;
  if (faces.empty()) {
    m_tinDrawing.reset();
    return nullptr;
  }
  // The window is told of every new TIN; should a redraw still come first, another face count
  // or first face shows the change.
  if (m_tinDrawing && (m_tinDrawingFaceCount != faces.size() || m_tinDrawingFirstFace != faces.front()))
    m_tinDrawing.reset();
  if (!m_tinDrawing) {
    m_tinDrawing = std::make_unique<TinDrawing>(MakeTinDrawing(m_workspace.m_mesh));
    m_tinDrawingFaceCount = faces.size();
    m_tinDrawingFirstFace = faces.front();
  }
  return m_tinDrawing.get();
}

MapReadout CMapCanvas::ReadoutAt(QPointF position) {
  const WorldPoint world = m_view.PixelToWorld(position.x(), position.y());
  MapReadout readout{world.x, world.y, std::nullopt};
  if (m_workspace.m_mesh.m_faces.empty() || ActionInProgress::Any()) return readout;
  // Input is blocked while a run makes a TIN anew, and the window is told after it; should a
  // readout still come first, another face count or first face shows the change.
  const std::vector<Face25D*>& faces = m_workspace.m_mesh.m_faces;
  if (m_locator && (m_locatorFaceCount != faces.size() || m_locatorFirstFace != faces.front()))
    m_locator.reset();
  if (!m_locator) {
    m_locator = std::make_unique<FaceLocator>(m_workspace.m_mesh);
    m_locatorFaceCount = faces.size();
    m_locatorFirstFace = faces.front();
  }
  if (const Face25D* face = m_locator->Locate(world.x, world.y))
    readout.m_z = FaceHeightAt(*face, world.x, world.y);
  return readout;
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
}

void CMapCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_fitted) {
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
  m_view.ZoomAbout(at.x(), at.y(), std::pow(kZoomPerNotch, notches));
  ScheduleRender();
  Report(ReadoutAt(at));
  event->accept();
}

void CMapCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
  }
}

void CMapCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (m_dragFrom && (event->buttons() & Qt::LeftButton)) {
    m_view.PanByPixels(at.x() - m_dragFrom->x(), at.y() - m_dragFrom->y());
    m_dragFrom = at;
    ScheduleRender();
  }
  Report(ReadoutAt(at));
}

void CMapCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && m_dragFrom) {
    const QPointF at = event->position();
    m_view.PanByPixels(at.x() - m_dragFrom->x(), at.y() - m_dragFrom->y());
    m_dragFrom.reset();
    unsetCursor();
    ScheduleRender();
  }
}

void CMapCanvas::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  Report(std::nullopt);
}

void CMapCanvas::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F || event->key() == Qt::Key_Home) {
    FitToData();
    return;
  }
  QWidget::keyPressEvent(event);
}

CMapViewWnd::CMapViewWnd(const Workspace& ws, QWidget* parent) : QMainWindow(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Map View"));
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  m_canvas = new CMapCanvas(ws, central);
  row->addWidget(m_canvas, 1);

  auto* panel = new QVBoxLayout;
  auto* layers = new QGroupBox(QStringLiteral("Layers"), central);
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

  auto* contours = new QGroupBox(QStringLiteral("Contours"), central);
  auto* contourRows = new QVBoxLayout(contours);
  auto* intervalRow = new QHBoxLayout;
  m_contourSwitch = new QCheckBox(QStringLiteral("Every"), contours);
  m_contourSwitch->setFocusPolicy(Qt::NoFocus);
  m_contourIntervalBox = new QLineEdit(QStringLiteral("1"), contours);
  m_contourIntervalBox->setMaximumWidth(60);
  intervalRow->addWidget(m_contourSwitch);
  intervalRow->addWidget(m_contourIntervalBox);
  intervalRow->addWidget(new QLabel(QStringLiteral("m"), contours));
  contourRows->addLayout(intervalRow);
  m_saveContoursButton = new QPushButton(QStringLiteral("&Save Contours..."), contours);
  m_saveContoursButton->setFocusPolicy(Qt::NoFocus);
  contourRows->addWidget(m_saveContoursButton);
  connect(m_contourSwitch, &QCheckBox::toggled, this, [this] { TakeContourSwitch(); });
  connect(m_contourIntervalBox, &QLineEdit::editingFinished, this, [this] {
    if (m_contourSwitch->isChecked()) TakeContourSwitch();
  });
  connect(m_saveContoursButton, &QPushButton::clicked, this, [this] { OnSaveContours(); });
  panel->addWidget(contours);

  m_fitButton = new QPushButton(QStringLiteral("&Fit to Data"), central);
  m_fitButton->setFocusPolicy(Qt::NoFocus);
  connect(m_fitButton, &QPushButton::clicked, this, [this] { m_canvas->FitToData(); });
  panel->addWidget(m_fitButton);
  auto* help = new QLabel(QStringLiteral("Wheel: zoom\nDrag: pan\nF, Home: fit"), central);
  help->setEnabled(false);
  panel->addWidget(help);
  panel->addStretch(1);
  row->addLayout(panel);
  setCentralWidget(central);

  for (QLabel*& label : m_readout) {
    label = new QLabel(this);
    label->setMinimumWidth(140);
    statusBar()->addWidget(label);
  }
  m_canvas->m_readoutChanged = [this](const std::optional<MapReadout>& readout) { ShowReadout(readout); };

  resize(900, 650);
  restoreGeometry(QSettings().value(QString::fromUtf8(kMapViewGeometryKey)).toByteArray());
  m_canvas->setFocus();
}

CMapViewWnd::~CMapViewWnd() = default;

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
  const double interval = ReadNumber(m_contourIntervalBox->text().toStdString());
  if (interval > 0.0 && std::isfinite(interval)) return interval;
  AppMessageBox(kContourIntervalMessage);
  return std::nullopt;
}

void CMapViewWnd::TakeContourSwitch() {
  std::string message;
  if (!m_contourSwitch->isChecked()) {
    m_canvas->SetContourInterval(std::nullopt, message);
    return;
  }
  const std::optional<double> interval = ContourInterval();
  if (interval && m_canvas->SetContourInterval(interval, message)) return;
  if (!message.empty()) AppMessageBox(message);
  const QSignalBlocker quiet(m_contourSwitch);
  m_contourSwitch->setChecked(false);
  m_canvas->SetContourInterval(std::nullopt, message);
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
  ContourParameters parameters;
  parameters.m_levels = {*interval, 0.0};
  const ContourResult contours = MakeContours(m_canvas->Data().m_mesh, parameters);
  if (!contours.m_error.empty()) {
    AppMessageBox(contours.m_error);
    return;
  }
  for (const std::string& message : SaveContours(contours, parameters, *path)) AppMessageBox(message);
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

}  // namespace varnelo
