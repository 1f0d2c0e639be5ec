/*
 * Drives the main dialog as a user would, by mouse, keyboard and menu, and checks what opens and
 * how the dialog ends. DoModal and the menu actions block until their window closes, so each test
 * arms WhenModalShows first and does its work in the callback, which runs inside the modal loop.
 * Callbacks are nested where one dialog opens another. Results are collected in locals and
 * compared once the modal run is over.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/Resources.h"
#include "app/VRNApp.h"
#include "app/VRNDlg.h"
#include "tests/app/GuiTest.h"

namespace varnelo {
namespace {

using test::GuiTest;
using test::WhenModalShows;

void Click(TemplateDialog& dialog, int id) {
  QTest::mouseClick(dialog.Item(id), Qt::LeftButton);
}

// Puts one item in each of the three lists, so that a release of the data can be told from lists
// that were empty from the start.
void LoadSomething(Workspace& ws) {
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{1, 2, 3}));
  auto polyline = std::make_unique<Polyline25D>();
  polyline->AppendVertex({0, 0, 0});
  ws.m_polylines.push_back(std::move(polyline));
  ws.m_gridPoints.push_back(std::make_unique<Point25D>(Point25D{4, 5, 6}));
}

TEST_F(GuiTest, MainDialogShowsItsActionsAndEndsWithExitOrEscape) {
  struct Case {
    const char* name;
    std::function<void(CVRNDlg&)> end;
    int result;
    bool released;  // EXIT releases the data before the dialog ends
  };
  // Both ways through EXIT end with OK and empty the workspace. Escape and the close box end with
  // Cancel and leave the data in place.
  const std::vector<Case> cases = {
      {"EXIT", [](CVRNDlg& d) { Click(d, kIdExit); }, kResultOk, true},
      {"Enter clicks EXIT", [](CVRNDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, kResultOk, true},
      {"Escape", [](CVRNDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, kResultCancel, false},
      {"close box", [](CVRNDlg& d) { d.close(); }, kResultCancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVRNDlg dialog;
    LoadSomething(dialog.m_workspace);
    WhenModalShows([&](QWidget*) {
      EXPECT_EQ(dialog.windowTitle(), "Varnelo");
      // In a button text a single & marks the shortcut letter and && shows one ampersand, so the
      // user reads "Create TIN&Grid".
      EXPECT_EQ(qobject_cast<QPushButton*>(dialog.Item(kIdCreateTinGrid))->text(), "&Create TIN&&Grid");
      EXPECT_TRUE(qobject_cast<QPushButton*>(dialog.Item(kIdExit))->isDefault());
      EXPECT_FALSE(dialog.windowIcon().isNull());
      c.end(dialog);
    });
    EXPECT_EQ(dialog.DoModal(), c.result);
    const Workspace& ws = dialog.m_workspace;
    EXPECT_EQ(ws.m_points.empty() && ws.m_polylines.empty() && ws.m_gridPoints.empty(), c.released);
  }
}

TEST_F(GuiTest, SystemMenuEndsWithAboutEntryThatOpensTheAboutBox) {
  CVRNDlg dialog;
  ASSERT_TRUE(dialog.Create(nullptr));
  ASSERT_NE(dialog.SystemMenu(), nullptr);
  const QList<QAction*> actions = dialog.SystemMenu()->actions();
  // At least two entries are needed for the separator lookup at size() - 2 to stay in range.
  ASSERT_GE(actions.size(), 2);
  EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
  EXPECT_EQ(actions.back()->text(), "&About VRN...");

  bool shown = false;
  WhenModalShows([&](QWidget* modal) {
    shown = true;
    EXPECT_EQ(modal->windowTitle(), "About VRN");
    std::vector<QString> texts;
    for (const QLabel* label : modal->findChildren<QLabel*>()) texts.push_back(label->text());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "VRN, Version 1.0"), texts.end());
    auto* ok = modal->findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    ok->click();
  });
  actions.back()->trigger();
  // The trigger returns after the About box has closed. If the box did not open modally, the
  // callback would not have run by now and this would fail.
  EXPECT_TRUE(shown);
}

// The context menu is easy to miss: F1 on the main window opens the About box as well, and
// the menu entry shows the key.
TEST_F(GuiTest, F1OnTheMainWindowOpensTheAboutBox) {
  CVRNDlg dialog;
  std::vector<std::string> seen;
  WhenModalShows([&](QWidget*) {
    ASSERT_NE(dialog.SystemMenu(), nullptr);
    EXPECT_EQ(dialog.SystemMenu()->actions().back()->shortcut(), QKeySequence(Qt::Key_F1));
    // Shortcuts reach the active window, so the key press has to wait until the dialog is active,
    // for at most 1000 ms.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 1000));
    // Armed while the main dialog is the active modal window, so that one is skipped and the About
    // box is what arrives.
    WhenModalShows([&](QWidget* about) {
      seen.push_back(about->windowTitle().toStdString());
      about->findChild<QPushButton*>()->click();
    });
    QTest::keyClick(&dialog, Qt::Key_F1);
    // Reached after the About box has closed, because the key press runs the box's modal loop
    // before it returns. Without this call DoModal below would not end.
    dialog.EndDialog(kResultCancel);
  });
  dialog.DoModal();
  EXPECT_EQ(seen, std::vector<std::string>{"About VRN"});
}

TEST_F(GuiTest, ProcessingButtonsOpenTheirDialogsModallyOnTheWorkspace) {
  CVRNDlg dialog;
  dialog.m_workspace.m_gridResolution = 3.5;
  dialog.m_workspace.m_generalizeTolerance = 0.75;
  std::vector<std::string> seen;
  // Three levels: the outer callback runs in the main dialog, the next in Create, the innermost in
  // Generalize. Each one arms the next watch before the click that opens the window, since that
  // click does not return until the window is closed.
  WhenModalShows([&](QWidget*) {
    WhenModalShows([&](QWidget* create) {
      seen.push_back(create->windowTitle().toStdString());
      auto* edit = create->findChild<QLineEdit*>();
      // A missing edit is recorded as an empty string, so it shows up as a difference in the final
      // comparison rather than as a crash here.
      seen.push_back(edit != nullptr ? edit->text().toStdString() : "");
      // With Create rejected, the main dialog is the active modal window again, and that is the
      // one the next watch skips.
      qobject_cast<QDialog*>(create)->reject();
      WhenModalShows([&](QWidget* generalize) {
        seen.push_back(generalize->windowTitle().toStdString());
        seen.push_back(generalize->findChild<QLineEdit*>()->text().toStdString());
        qobject_cast<QDialog*>(generalize)->reject();
        dialog.EndDialog(kResultCancel);
      });
      Click(dialog, kIdGeneralizePolylines);
    });
    Click(dialog, kIdCreateTinGrid);
  });
  dialog.DoModal();
  // The first edit of each dialog in template order: grid resolution, generalization tolerance.
  EXPECT_EQ(seen, (std::vector<std::string>{"Create TIN&Grid", "3.5", "Generalize Polylines", "0.75"}));
}

TEST_F(GuiTest, StartUpRunsTheMainDialogAndTheProgramEndsWithIt) {
  std::string title;
  // InitInstance creates the dialog itself and blocks until it ends, so the test reaches it
  // through the modal window it is handed.
  WhenModalShows([&title](QWidget* modal) {
    title = modal->windowTitle().toStdString();
    EXPECT_FALSE(QApplication::windowIcon().isNull()) << "the program icon";
    auto* exit = qobject_cast<QPushButton*>(static_cast<TemplateDialog*>(modal)->Item(kIdExit));
    ASSERT_NE(exit, nullptr);
    exit->click();
  });
  EXPECT_FALSE(TheApp().InitInstance()) << "no message loop after the main dialog";
  EXPECT_EQ(title, "Varnelo");
}

}  // namespace
}  // namespace varnelo
