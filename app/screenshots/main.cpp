// Renders the README's pictures of the desktop program without a display: the main window
// and the two processing dialogs after a run on a DXF file.
//
//   varnelo-screenshots INPUT.dxf OUTPUT_DIR
#include <QApplication>
#include <QPixmap>
#include <QString>
#include <cstdio>

#include "app/AppIcon.h"
#include "app/CreateDlg.h"
#include "app/GeneralizeDlg.h"
#include "app/Resources.h"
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

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: varnelo-screenshots INPUT.dxf OUTPUT_DIR\n");
    return 2;
  }
  varnelo::CVRNApp::UseCNumericLocale();
  QApplication::setWindowIcon(varnelo::AppIcon());
  const QString outDir = QString::fromLocal8Bit(argv[2]);

  varnelo::CVRNDlg main;
  if (!varnelo::LoadInputData(main.m_workspace, argv[1]).opened) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  main.Create(nullptr);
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
  main.hide();
  return ok ? 0 : 1;
}
