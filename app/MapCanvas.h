#pragma once

#include <QPointF>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/MapPicture.h"
#include "app/ProfileLineTool.h"
#include "geometry/FacePlane.h"
#include "render/FaceLocator.h"
#include "render/LabelFont.h"
#include "render/RgbaImage.h"
#include "render/TinDrawing.h"
#include "render/View.h"
#include "workspace/Workspace.h"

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
// button pans, F or Home fits the data while the map has the keyboard (a click gives it).
// Changes of the view are drawn once per turn of the event loop, however many came in, and
// the readout follows each drawing.
//
// While an action runs (ActionInProgress) the workspace is taken: the map is drawn from the
// copies it keeps (the TIN's drawing copy, the extents), the readout gives no height, and a
// change of the data told meanwhile is taken when the run ends. What it keeps from the mesh
// is keyed on the mesh's revision.
class CMapCanvas final : public QWidget {
 public:
  CMapCanvas(const Workspace& ws, QWidget* parent);
  ~CMapCanvas() override;

  // How the view takes a change of the workspace's data.
  enum class Refit { Yes, No };
  // The workspace holds other data: takes its extents and ramp anew and draws it; with
  // Refit::Yes (new input) the view fits the data, else (results of a run on the same input)
  // it stays where the user zoomed or panned to, and a view left as fitted is fitted anew.
  void DataChanged(Refit refit);
  // An action started or ended: at the end, a change told during the run is taken.
  void RunStateChanged();
  // Whether the TIN belongs to another drawing than the loaded one: then it is drawn washed
  // out, and a fit shows the loaded points and polylines.
  void SetTinOfOtherData(bool other);
  bool TinOfOtherData() const { return m_tinOfOtherData; }
  void FitToData();
  void SetLayers(const MapLayers& layers);
  const MapLayers& Layers() const { return m_layers; }
  const Workspace& Data() const { return m_workspace; }
  // The contour lines drawn over the TIN; none when empty.
  void SetContourLines(PolylineList lines);
  const PolylineList& ContourLines() const { return m_contourLines; }

  const View& CurrentView() const { return m_view; }
  // The picture as last drawn (without the scale bar).
  const RgbaImage& Picture() const { return m_image; }
  // Draws a pending change at once instead of at the next turn of the event loop.
  void RenderNow();
  bool RenderPending() const { return m_renderQueued; }

  // The readout at a position in widget pixels.
  MapReadout ReadoutAt(QPointF position);
  // The readout's height at a world position: the plane of the TIN's face there, as the grid
  // takes it (FaceHeightAt); nothing off the TIN and while an action runs.
  std::optional<double> HeightAt(double x, double y);
  // Told the readout as the cursor moves and after each drawing, and nothing when it leaves
  // the map.
  std::function<void(const std::optional<MapReadout>&)> m_readoutChanged;

  // Drawing a line for a profile: clicks add its points (a drag still pans); a double click,
  // Enter or the right button ends it, Escape drops it. m_profileLineEnded hears the points
  // of an ended line of two or more, nothing for a dropped one.
  void StartProfileLine();
  void CancelProfileLine();
  // The last line ended stays on the map until this.
  void ClearProfileLine();
  bool DrawsProfileLine() const { return m_profileTool.IsActive(); }
  const std::vector<PlanarPoint>& ProfileLinePoints() const { return m_profileTool.Points(); }
  std::function<void(std::optional<std::vector<PlanarPoint>>)> m_profileLineEnded;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void TakeDataChange(Refit refit);
  void EndProfileLine();
  void ScheduleRender();
  void Report(const std::optional<MapReadout>& readout);
  // The drawing copy of the workspace's TIN as it is now, made anew after a change of the
  // mesh; null without faces. During a run, the copy kept (null when there is none).
  const TinDrawing* CurrentTinDrawing(bool running);
  // The labels' font at the size for the canvas's height; null where none can be opened.
  LabelFont* CurrentLabelFont();
  MapPictureData PictureData(const TinDrawing* tinDrawing);

  const Workspace& m_workspace;
  View m_view;
  bool m_fitted = false;  // the first size the widget gets fits the data
  // The view is the last fit, not zoomed or panned since: new results and a new size are
  // fitted again.
  bool m_showsFit = false;
  MapLayers m_layers;
  SceneExtents m_extents;                   // of the data as last taken
  std::uint64_t m_extentsMeshRevision = 0;  // the mesh's revision then
  std::optional<Refit> m_pendingChange;     // told during a run
  bool m_tinOfOtherData = false;
  // The legend's labels, at the size for the canvas's height; closed where no font is found.
  LabelFont m_labelFont;
  int m_labelFontPixels = 0;
  std::unique_ptr<FaceLocator> m_locator;    // made at the first readout over a TIN
  std::unique_ptr<TinDrawing> m_tinDrawing;  // made at the first drawing of a TIN
  RgbaImage m_image;
  bool m_renderQueued = false;
  std::optional<QPointF> m_dragFrom;
  std::optional<QPointF> m_pressedAt;  // of the left button, while it is down
  std::optional<QPointF> m_cursor;     // over the map
  ProfileLineTool m_profileTool;
  PolylineList m_contourLines;
};

}  // namespace varnelo
