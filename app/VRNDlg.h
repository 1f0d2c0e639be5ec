#pragma once

#include <QIcon>
#include <memory>
#include <string>

#include "app/TemplateDialog.h"
#include "import/SourceKind.h"
#include "workspace/Workspace.h"

class QMenu;
class QMimeData;

namespace varnelo {

// The About box.
class CAboutDlg : public TemplateDialog {
 public:
  CAboutDlg();
};

class CMapViewWnd;

// The label under the main window's buttons after a load: "survey.dxf: 300 points, 7 polylines".
std::string LoadedFileText(const std::string& name, const Workspace& ws);

// How the load report names the way to the complete reader.
inline constexpr const char* kCompleteReaderHow = "Loading with the filter \"DXF, all 3D entities (*.dxf)\"";
// What the column order dialog asks.
inline constexpr const char* kColumnOrderQuestion =
    "Column order (P point number, N northing, E easting, Z height, D description, X, Y, - skipped), e.g. "
    "PNEZD:";

// The .dxf file among dropped data (the first local file with that extension); empty when
// there is none.
std::string DroppedDxfPath(const QMimeData& data);

// The main dialog: four actions on the workspace it holds for the whole program run, and the
// map view of that workspace.
class CVRNDlg : public TemplateDialog {
 public:
  CVRNDlg();
  ~CVRNDlg() override;

  Workspace m_workspace;
  QIcon m_icon;

  void OnLoadInputData();
  void OnGeneralizePolylines();
  void OnCreateTinGrid();
  void OnExit();
  void OnSysCommand(unsigned id);
  // Opens the map view, or brings it to the front.
  void OnMapView();
  // Measures the TIN against a base level or a base drawing (asked for) and shows the
  // figures.
  void OnVolumes();
  // Loads the file as Load Input Data does once a file has been chosen: the same load and
  // report; after a load the window's title and the label under the buttons name the file.
  // A point file without a known column order asks for one.
  void LoadFile(const std::string& path, ImportOptions options = {});

  // The map view window; nullptr until first opened.
  CMapViewWnd* MapView() const { return m_mapView.get(); }

  // The window's system menu; here, with no such menu from the window system, the
  // window's context menu.
  QMenu* SystemMenu() const { return m_systemMenu; }

 protected:
  bool OnInitDialog() override;
  void OnShowWindow(bool show) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The workspace holds other data: the map view shows it, fitted to it after a load.
  void WorkspaceChanged(bool loaded);
  // A load of the file at path succeeded.
  void InputLoaded(const std::string& path);
  // Tells the map view whether its TIN was made from another file than the one loaded.
  void ShowTinSource();

  QMenu* m_systemMenu = nullptr;
  // A window of its own, not one of this dialog's: a processing dialog modal to this one
  // leaves it usable.
  std::unique_ptr<CMapViewWnd> m_mapView;
  std::string m_inputPath;  // the file of the last load
  std::string m_tinPath;    // the file loaded when the TIN was made
};

}  // namespace varnelo
