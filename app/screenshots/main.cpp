// Renders the README's pictures of the desktop program without a display: the main window,
// the two processing dialogs after a run on a DXF file and the map view of the result.
//
//   varnelo-screenshots INPUT.dxf OUTPUT_DIR
#include <QApplication>
#include <QPixmap>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <string>

#include "app/AppIcon.h"
#include "app/CreateDlg.h"
#include "app/GeneralizeDlg.h"
#include "app/MapView.h"
#include "app/Resources.h"
#include "app/UserPrompts.h"
#include "app/VRNApp.h"
#include "app/VRNDlg.h"
#include "workspace/LoadAction.h"

namespace {

bool Save(QWidget& window, const QString& path) {
  QCoreApplication::processEvents();
  const bool saved = window.grab().save(path);
  std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
  return saved;
}

// The load's report is not part of the pictures: kept, not shown.
class QuietPrompts final : public varnelo::UserPrompts {
 public:
  std::string m_lastMessage;

  void ShowMessage(const std::string& text, varnelo::MessageIcon /*icon*/) override { m_lastMessage = text; }
  std::optional<std::string> AskOpenPath(const std::string& /*filter*/,
                                         const std::string& /*extension*/) override {
    return std::nullopt;
  }
  std::optional<std::string> AskSavePath(const std::string& /*filter*/,
                                         const std::string& /*extension*/) override {
    return std::nullopt;
  }
  bool AskYesNo(const std::string& /*text*/) override { return false; }
};

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // The windows' settings go to a folder of this run: the pictures neither read nor change
  // the user's.
  const QTemporaryDir settings;
  QSettings::setDefaultFormat(QSettings::IniFormat);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  if (argc != 3) {
    std::fprintf(stderr, "usage: varnelo-screenshots INPUT.dxf OUTPUT_DIR\n");
    return 2;
  }
  varnelo::CVRNApp::UseCNumericLocale();
  QApplication::setWindowIcon(varnelo::AppIcon());
  const QString outDir = QString::fromLocal8Bit(argv[2]);

  // Loaded as the program loads a file named on its command line: the title and the line
  // under the buttons name it.
  varnelo::CVRNDlg main;
  main.Create(nullptr);
  QuietPrompts prompts;
  varnelo::SetPrompts(&prompts);
  main.LoadFile(argv[1]);
  varnelo::SetPrompts(nullptr);
  if (prompts.m_lastMessage == varnelo::kErrorOpeningFile) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  main.show();
  bool ok = Save(main, outDir + "/main-window.png");

  varnelo::CCreateDlg create(main.m_workspace);
  create.m_seed = 1;
  create.Create(nullptr);
  create.show();
  create.SetChecked(varnelo::kIdCreateGrid, true);
  create.OnBnClickedCreateGrid();
  create.SetItemText(varnelo::kIdGridResolution, "10");
  create.OnBnClickedCreate();
  ok = Save(create, outDir + "/create-dialog.png") && ok;
  create.hide();

  varnelo::CGeneralizeDlg generalize(main.m_workspace);
  generalize.Create(nullptr);
  generalize.show();
  generalize.SetItemText(varnelo::kIdGeneralizeTolerance, "0.5");
  generalize.OnBnClickedGeneralize();
  ok = Save(generalize, outDir + "/generalize-dialog.png") && ok;
  generalize.hide();

  // The map of the TIN and grid built above, its layers as a first look shows them.
  varnelo::CMapViewWnd map(main.m_workspace);
  map.resize(900, 650);
  map.show();
  QCoreApplication::processEvents();
  map.DataChanged(varnelo::CMapCanvas::Refit::Yes);
  map.Canvas()->RenderNow();
  ok = Save(map, outDir + "/map-view.png") && ok;
  map.hide();
  main.hide();
  return ok ? 0 : 1;
}
