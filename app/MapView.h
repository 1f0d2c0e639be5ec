#pragma once

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MapCanvas.h"
#include "app/ProfileWnd.h"
#include "app/ProgressDlg.h"
#include "processing/Contours.h"
#include "workspace/Workspace.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varnelo {

// The caption over a TIN that another drawing made: "TIN of FILE — Create to build this
// drawing's".
QString OtherTinCaption(const std::string& fileName);

// Where the map view's window goes, as a frame on the screen: where it was left (`remembered`)
// or else beside the owner's frame (to its right, else to its left, else over its right
// part), and in either case moved and, when larger, shrunk into `available`.
QRect MapViewFrame(const std::optional<QRect>& remembered, const QSize& size, const QRect& owner,
                   const QRect& available);

// The map view window: the map (with a caption over a TIN of another drawing), a panel with
// the layer switches, the contours and Fit to Data, and a status bar with the cursor's X, Y
// and Z. Its place on the screen is kept between runs. While an action runs, what reads or
// changes the mesh (the contours, their save) is disabled.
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
  // The checkable button that starts drawing a profile line, and the profile last shown.
  QPushButton* ProfileButton() const { return m_profileButton; }
  CProfileWnd* ProfileWindow() const { return m_profileWindow.get(); }
  QLabel* TinCaption() const { return m_tinCaption; }
  QLabel* XReadout() const { return m_readout[0]; }
  QLabel* YReadout() const { return m_readout[1]; }
  QLabel* ZReadout() const { return m_readout[2]; }

  // The workspace holds other data (new input, new results): the map takes them, and the
  // contours shown are traced anew for a new TIN.
  void DataChanged(CMapCanvas::Refit refit);
  // Whose TIN the map shows: empty for the loaded drawing's (or none), else the name of the
  // file that the TIN was made from, which the caption names over the washed-out TIN.
  void SetTinSource(const std::string& otherFile);
  // Puts the window inside the screen's available area: where it was left, or beside the
  // owner's window the first time.
  void PlaceBeside(const QWidget& owner);

  // The progress window of a contour trace.
  std::function<std::unique_ptr<CProgressDlg>()> m_newProgressDlg;

 protected:
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void TakeSwitches();
  // The interval in the box, a whole positive number; nothing (after saying why) otherwise.
  std::optional<double> ContourInterval();
  void TakeContourSwitch();
  void TakeIntervalEdit();
  // Traces and shows the contours every `interval` metres; false, the contours gone, when the
  // user declined or cancelled or the interval gives none (said why).
  bool ShowContours(double interval);
  void SwitchContoursOff();
  // The contours of the TIN as it is now, traced off this thread with the progress window;
  // asks first when they would be very many. Nothing when declined or cancelled.
  std::optional<ContourResult> TraceContours(double interval);
  // After a change of the mesh (once no run holds it), the contours shown are traced anew.
  void RefreshContoursSoon();
  void RefreshContours();
  void OnSaveContours();
  void RunStateChanged();
  void ShowReadout(const std::optional<MapReadout>& readout);
  void TakeProfileButton(bool on);
  // The profile of a drawn line over the TIN, in a window of its own.
  void ShowProfile(const std::vector<PlanarPoint>& line);

  CMapCanvas* m_canvas = nullptr;
  QWidget* m_panel = nullptr;
  QLabel* m_tinCaption = nullptr;
  std::array<QCheckBox*, kSwitches> m_switches{};
  QPushButton* m_fitButton = nullptr;
  QCheckBox* m_contourSwitch = nullptr;
  QLineEdit* m_contourIntervalBox = nullptr;
  QPushButton* m_saveContoursButton = nullptr;
  QPushButton* m_profileButton = nullptr;
  std::unique_ptr<CProfileWnd> m_profileWindow;
  std::array<QLabel*, 3> m_readout{};
  bool m_remembered = false;  // the window's place came from the settings
  int m_runWatch = 0;
  QString m_acceptedInterval;                // the box's last good text
  std::optional<double> m_contourInterval;   // of the contours shown
  std::uint64_t m_contoursMeshRevision = 0;  // the mesh they were traced on
};

}  // namespace varnelo
