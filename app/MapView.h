#pragma once

#include <QMainWindow>
#include <QPointF>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/MapPicture.h"
#include "geometry/FacePlane.h"
#include "render/FaceLocator.h"
#include "render/LabelFont.h"
#include "render/RgbaImage.h"
#include "render/TinDrawing.h"
#include "render/View.h"
#include "workspace/Workspace.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varnelo {

// What the status bar shows for a cursor position: the world X and Y, and the TIN's height
// there when a face holds the point.
struct MapReadout {
  double m_x = 0.0;
  double m_y = 0.0;
  std::optional<double> m_z;
};

// The map itself: the workspace's layers drawn by the render library into an RGBA image as
// the command line draws its picture (with the ramp's legend), which is shown as it is; the
// scale bar is painted over it. The wheel zooms about the cursor, a drag with the left
// button pans, F or Home fits the data.
// Changes of the view are drawn once per turn of the event loop, however many came in.
class CMapCanvas final : public QWidget {
 public:
  CMapCanvas(const Workspace& ws, QWidget* parent);
  ~CMapCanvas() override;

  // How the view takes a change of the workspace's data.
  enum class Refit { Yes, No };
  // The workspace holds other data: takes its ramp anew and draws it; with Refit::Yes (new
  // input) the view fits the data, else (results of a run on the same input) it stays.
  void DataChanged(Refit refit);
  void FitToData();
  void SetLayers(const MapLayers& layers);
  const MapLayers& Layers() const { return m_layers; }
  const Workspace& Data() const { return m_workspace; }
  // Contours every `interval` metres over the TIN, traced when first drawn after a change of
  // the data; none without an interval. False, with the reason, when the interval gives no
  // contours (too many levels); the view then shows none.
  bool SetContourInterval(std::optional<double> interval, std::string& message);
  const PolylineList& ContourLines() const { return m_contourLines; }

  const View& CurrentView() const { return m_view; }
  // The picture as last drawn (without the scale bar).
  const RgbaImage& Picture() const { return m_image; }
  // Draws a pending change at once instead of at the next turn of the event loop.
  void RenderNow();
  bool RenderPending() const { return m_renderQueued; }

  // The readout at a position in widget pixels.
  MapReadout ReadoutAt(QPointF position);
  // Told the readout as the cursor moves, and nothing when it leaves the map.
  std::function<void(const std::optional<MapReadout>&)> m_readoutChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ScheduleRender();
  // The contours of the interval set, for the data as they are now: the error text of an
  // interval that gives none, else empty.
  std::string TraceContourLines();
  void Report(const std::optional<MapReadout>& readout);
  // The drawing copy of the workspace's TIN as it is now; null without faces.
  const TinDrawing* CurrentTinDrawing();
  // The labels' font at the size for the canvas's height; null where none can be opened.
  LabelFont* CurrentLabelFont();
  MapPictureData PictureData(const TinDrawing* tinDrawing);

  const Workspace& m_workspace;
  View m_view;
  bool m_fitted = false;  // the first size the widget gets fits the data
  MapLayers m_layers;
  SceneExtents m_extents;  // of the data as it is now
  // The legend's labels, at the size for the canvas's height; closed where no font is found.
  LabelFont m_labelFont;
  int m_labelFontPixels = 0;
  std::unique_ptr<FaceLocator> m_locator;  // made at the first readout over a TIN
  std::size_t m_locatorFaceCount = 0;      // the TIN the locator was made for
  const Face25D* m_locatorFirstFace = nullptr;
  // The TIN laid out for drawing, made at the first redraw after a change of the data and
  // kept while the mesh stays as it was (the same face count and first face, as for the
  // locator).
  std::unique_ptr<TinDrawing> m_tinDrawing;
  std::size_t m_tinDrawingFaceCount = 0;
  const Face25D* m_tinDrawingFirstFace = nullptr;
  RgbaImage m_image;
  bool m_renderQueued = false;
  std::optional<QPointF> m_dragFrom;
  std::optional<double> m_contourInterval;
  PolylineList m_contourLines;
  bool m_contoursStale = true;  // the data changed since they were traced
};

// The map view window: the map, a panel with the layer switches and Fit to Data, and a
// status bar with the cursor's X, Y and Z. Its place on the screen is kept between runs.
class CMapViewWnd final : public QMainWindow {
 public:
  explicit CMapViewWnd(const Workspace& ws, QWidget* parent = nullptr);
  ~CMapViewWnd() override;

  CMapCanvas* Canvas() const { return m_canvas; }
  // The layer switches in panel order: Points, Polylines, TIN, TIN edges, Grid nodes, Hill
  // shading.
  static constexpr int kSwitches = 6;
  QCheckBox* Switch(int index) const { return m_switches[static_cast<std::size_t>(index)]; }
  QPushButton* FitButton() const { return m_fitButton; }
  QCheckBox* ContourSwitch() const { return m_contourSwitch; }
  QLineEdit* ContourIntervalBox() const { return m_contourIntervalBox; }
  QPushButton* SaveContoursButton() const { return m_saveContoursButton; }
  QLabel* XReadout() const { return m_readout[0]; }
  QLabel* YReadout() const { return m_readout[1]; }
  QLabel* ZReadout() const { return m_readout[2]; }

  void DataChanged(CMapCanvas::Refit refit) { m_canvas->DataChanged(refit); }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void TakeSwitches();
  // The interval in the box, as the dialogs read numbers; nothing (after saying why) when it
  // is no positive number.
  std::optional<double> ContourInterval();
  void TakeContourSwitch();
  void OnSaveContours();
  void ShowReadout(const std::optional<MapReadout>& readout);

  CMapCanvas* m_canvas = nullptr;
  std::array<QCheckBox*, kSwitches> m_switches{};
  QPushButton* m_fitButton = nullptr;
  QCheckBox* m_contourSwitch = nullptr;
  QLineEdit* m_contourIntervalBox = nullptr;
  QPushButton* m_saveContoursButton = nullptr;
  std::array<QLabel*, 3> m_readout{};
};

}  // namespace varnelo
