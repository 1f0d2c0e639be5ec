/*
 * Covers the map view, the loaded file's name, drag and drop, the start file and the remembered
 * dialog folders. Most loads use the same survey drawing, so one expected report serves whichever
 * way the file came in. Events are sent straight to the window and file dialogs are filled in from
 * inside their modal loop. The two table tests at MainWindowAdditionsTest check plain functions
 * that pick a path and need no window.
 */
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/MapView.h"
#include "app/Resources.h"
#include "app/Settings.h"
#include "app/VRNApp.h"
#include "app/VRNDlg.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"

namespace varnelo {
namespace {

using test::DxfDrawing;
using test::DxfPoint;
using test::DxfPolyline;
using test::GuiTest;
using test::ScriptedPrompts;
using test::WhenModalShows;

// The three total points are the vertices of the one polyline; the two single points are counted
// on their own line.
const char* const kReport =
    "INPUT DATA SUCCESFULLY LOADED!\n\nPoints: 2\nPolylines: 1\n--------------------\nTotal Points: 3\n";

std::string WriteSurvey(const testing::ScratchFolder& dir, const std::string& name) {
  const std::string path = dir.Path(name);
  // The data spans x from 500000 to 500040 and y from 5000000 to 5000030, so its middle is
  // (500020, 5000015). The map view test relies on these extents.
  test::WriteFile(path,
                  DxfDrawing(DxfPoint(500000, 5000000, 3) + DxfPoint(500040, 5000030, 6) +
                             DxfPolyline({{500000, 5000010}, {500020, 5000020}, {500030, 5000000}}, 4.0)));
  return path;
}

using ShownMain = test::Shown<CVRNDlg>;

// The four actions keep their places and texts; the added button sits beside EXIT and
// opens the map view, as does the first entry of the context menu (Ctrl+M).
TEST_F(GuiTest, MainWindowKeepsItsActionsAndOpensTheMapView) {
  ShownMain main;
  struct Button {
    int id;
    int x, y, width, height;
    const char* text;
  };
  // Positions and sizes are in template units, which Units().ToPixels turns into pixels for the
  // comparison with the real geometry.
  const Button four[] = {{kIdLoadInputData, 32, 25, 89, 14, "&Load Input Data"},
                         {kIdGeneralizePolylines, 32, 49, 89, 14, "&Generalize Polylines"},
                         {kIdCreateTinGrid, 32, 73, 89, 14, "&Create TIN&&Grid"},
                         {kIdExit, 53, 119, 50, 14, "E&XIT"}};
  const QRect view = main->Item(kIdMapView)->geometry();
  const QRect label = main->Item(kIdLoadedFileText)->geometry();
  for (const Button& b : four) {
    SCOPED_TRACE(b.text);
    EXPECT_EQ(main->Item(b.id)->geometry(), main->Units().ToPixels(b.x, b.y, b.width, b.height));
    EXPECT_EQ(main->ItemText(b.id), b.text);
    // The added button and the file label must not cover any of the four actions.
    EXPECT_FALSE(main->Item(b.id)->geometry().intersects(view));
    EXPECT_FALSE(main->Item(b.id)->geometry().intersects(label));
  }
  EXPECT_EQ(main->ItemText(kIdMapView), "&View...");
  EXPECT_EQ(main->windowTitle(), "Varnelo");
  EXPECT_EQ(main->ItemText(kIdLoadedFileText), "");

  QAction* entry = main->SystemMenu()->actions().front();
  EXPECT_EQ(entry->text(), "&Map View...");
  EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"button", [&] { QTest::mouseClick(main->Item(kIdMapView), Qt::LeftButton); }},
      {"menu entry", [&] { entry->trigger(); }},
  };
  for (const auto& [name, open] : ways) {
    SCOPED_TRACE(name);
    open();
    ASSERT_NE(main->MapView(), nullptr);
    EXPECT_TRUE(main->MapView()->isVisible());
    EXPECT_EQ(main->MapView()->windowTitle(), "Map View");
    // Closed after each way, so that the visibility check in the next round shows that the view
    // was opened again and not just left on screen.
    main->MapView()->close();
  }
  // Hiding the main window takes the map view with it.
  main->OnMapView();
  // The view is opened once more just before this, so it is on screen when the main window goes
  // away.
  main->hide();
  EXPECT_FALSE(main->MapView()->isVisible());
}

// A load names the file in the title and under the buttons, and the open map view shows
// the new data.
TEST_F(GuiTest, LoadNamesTheFileAndTheMapViewFollows) {
  testing::ScratchFolder dir;
  ScriptedPrompts prompts;
  prompts.m_answers = {WriteSurvey(dir, "survey.dxf")};
  ShownMain main;
  // Opened before the load, while there is no data, so the centre checked below must come from the
  // view following the load.
  main->OnMapView();
  main->OnLoadInputData();
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kReport});
  EXPECT_EQ(main->windowTitle(), "Varnelo - survey.dxf");
  EXPECT_EQ(main->ItemText(kIdLoadedFileText), "survey.dxf: 2 points, 1 polylines");
  const View& view = main->MapView()->Canvas()->CurrentView();
  // Halfway between the extremes of the survey: (500000 + 500040) / 2 = 500020, and in y (5000000
  // + 5000030) / 2 = 5000015.
  EXPECT_DOUBLE_EQ(view.m_centreX, 500020.0);
  EXPECT_DOUBLE_EQ(view.m_centreY, 5000015.0);
}

TEST(MainWindowAdditionsTest, DroppedDataNamesTheFirstLocalDxfFile) {
  struct Case {
    const char* name;
    QList<QUrl> urls;
    std::string path;
  };
  // The extension is matched without regard to case, files of other types are passed over, and a
  // web address does not count even when it ends in .dxf. With no match the result is an empty
  // string.
  const Case cases[] = {
      {"one drawing", {QUrl::fromLocalFile("/data/site.dxf")}, "/data/site.dxf"},
      {"upper-case extension", {QUrl::fromLocalFile("/data/SITE.DXF")}, "/data/SITE.DXF"},
      {"first drawing of several",
       {QUrl::fromLocalFile("/a/notes.txt"), QUrl::fromLocalFile("/b/x.dxf"),
        QUrl::fromLocalFile("/c/y.dxf")},
       "/b/x.dxf"},
      {"no drawing", {QUrl::fromLocalFile("/a/notes.txt")}, ""},
      {"not a local file", {QUrl("https://example.org/site.dxf")}, ""},
      {"nothing", {}, ""},
  };
  for (const Case& c : cases) {
    QMimeData data;
    data.setUrls(c.urls);
    EXPECT_EQ(DroppedDxfPath(data), c.path) << c.name;
  }
}

// A .dxf dropped on the main window loads as Load Input Data does; other files are refused.
TEST_F(GuiTest, DroppedDrawingLoadsAsLoadInputData) {
  testing::ScratchFolder dir;
  const std::string path = WriteSurvey(dir, "dropped.dxf");
  ShownMain main;
  ScriptedPrompts prompts;

  QMimeData text;
  text.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.Path("notes.txt")))});
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers at once and returns after the handler has run, so the accepted flag can be
  // read on the next line.
  QApplication::sendEvent(&*main, &refused);
  EXPECT_FALSE(refused.isAccepted());

  // The events keep a pointer to the mime data and do not own it, so it has to outlive both the
  // enter and the drop.
  QMimeData drawing;
  drawing.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &drawing, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&*main, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &drawing, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&*main, &drop);
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kReport});
  EXPECT_EQ(prompts.m_messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(main->m_workspace.m_points.size(), 2u);
  EXPECT_EQ(main->windowTitle(), "Varnelo - dropped.dxf");
}

TEST(MainWindowAdditionsTest, StartFileIsTheFirstArgumentThatIsNoOption) {
  struct Case {
    QStringList arguments;
    std::string file;
  };
  // The first entry is the program's own name and is not a candidate, and entries that start with
  // a dash are skipped. So --verbose is passed over, /data/a.dxf is taken and b.dxf is ignored. An
  // empty list gives an empty string.
  const Case cases[] = {
      {{"varnelo"}, ""},
      {{"varnelo", "site.dxf"}, "site.dxf"},
      {{"varnelo", "--verbose", "/data/a.dxf", "b.dxf"}, "/data/a.dxf"},
      {{"varnelo", "-x"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartFileFromArguments(c.arguments), c.file) << c.arguments.join(' ').toStdString();
  }
}

// A file named on the command line is loaded once the main window is up, with the report.
TEST_F(GuiTest, StartFileLoadsWhenTheProgramStarts) {
  testing::ScratchFolder dir;
  ScriptedPrompts prompts;
  // Set on the shared application object before InitInstance, which picks it up, and cleared
  // afterwards so that a later test that starts the program does not load this file.
  TheApp().m_startFile = WriteSurvey(dir, "named.dxf");
  std::string title;
  // The load comes at a later turn of the loop than the window: look again until it has.
  std::function<void(QWidget*, int)> answer = [&](QWidget* modal, int looksLeft) {
    // After 1000 further looks the dialog is ended even without a message, so a load that does not
    // happen fails the checks below instead of hanging the test.
    if (prompts.m_messages.empty() && looksLeft > 0) {
      QTimer::singleShot(0, [&answer, modal, looksLeft] { answer(modal, looksLeft - 1); });
      return;
    }
    title = modal->windowTitle().toStdString();
    static_cast<TemplateDialog*>(modal)->EndDialog(kResultCancel);
  };
  WhenModalShows([&](QWidget* modal) { answer(modal, 1000); });
  TheApp().InitInstance();
  TheApp().m_startFile.clear();
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kReport});
  EXPECT_EQ(title, "Varnelo - named.dxf");
}

// Each kind of file dialog starts in the folder the last one of its kind took its file from.
TEST_F(GuiTest, FileDialogsRememberTheirLastFolder) {
  // The check that no folder is remembered yet holds only with empty settings, so whatever an
  // earlier test stored is removed.
  QSettings().clear();
  testing::ScratchFolder openDir;
  testing::ScratchFolder saveDir;
  struct Case {
    const char* name;
    FileDialogKind kind;
    std::string folder;
    std::function<std::optional<std::string>()> ask;
  };
  // Each kind gets its own scratch folder; with a shared one, a mix-up between the two remembered
  // folders would not show.
  const Case cases[] = {
      {"open", FileDialogKind::Open, openDir.Path().string(),
       [] { return QtPrompts().AskOpenPath(kDxfFilter, kDxfExtension); }},
      {"save", FileDialogKind::Save, saveDir.Path().string(),
       [] { return QtPrompts().AskSavePath(kDxfFilter, kDxfExtension); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LastFolder(c.kind), "");
    WhenModalShows([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      // fileNameEdit is the object name of the line edit in Qt's own file dialog; a native dialog
      // has no such child.
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(c.folder + "/site.dxf"));
      // accept is protected in QFileDialog, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_EQ(c.ask(), c.folder + "/site.dxf");
    EXPECT_EQ(LastFolder(c.kind).toStdString(), c.folder);

    QString shown;
    // The second dialog of the same kind records the folder it starts in and is then cancelled,
    // which must give nullopt and leave the remembered folder as it was.
    WhenModalShows([&](QWidget* modal) {
      shown = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
      qobject_cast<QDialog*>(modal)->reject();
    });
    EXPECT_EQ(c.ask(), std::nullopt);
    EXPECT_EQ(shown.toStdString(), c.folder);
    EXPECT_EQ(LastFolder(c.kind).toStdString(), c.folder) << "a cancelled dialog keeps the folder";
  }
  // Checked after the save round, which stored a different folder and must not have changed the
  // one for opening.
  EXPECT_EQ(LastFolder(FileDialogKind::Open).toStdString(), openDir.Path().string()) << "kept apart";
  // The settings are this test run's, not the user's.
  EXPECT_EQ(QCoreApplication::organizationName(), "VarneloTests");
}

}  // namespace
}  // namespace varnelo
