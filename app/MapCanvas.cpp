#include "app/MapCanvas.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "app/MapOverlays.h"
#include "app/TemplateDialog.h"
#include "render/Scene.h"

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

}  // namespace varnelo
