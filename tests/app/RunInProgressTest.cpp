// What a user can do while a Create run lets events through: every close request and every
// action of the main window, delivered from inside the run's progress reports, must leave the
// run, its dialog and its progress window alone. Only the progress window's Cancel (its
// button, Escape) ends the run early, and then without results.
#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CreateDlg.h"
#include "app/Resources.h"
#include "app/VRNDlg.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"
#include "workspace/DialogTexts.h"

namespace varnelo {
namespace {

using test::GuiTest;
using test::ScriptedPrompts;
using test::WhenModalShows;

// The windows of one run, as the intrusion sees them.
struct RunWindows {
  CVRNDlg& main;
  TemplateDialog& create;
  TemplateDialog& progress;
};

// A progress window that, at its first pump, does what a user might do meanwhile, and notes
// what was still on screen right after.
class IntrudingProgressDlg final : public CProgressDlg {
 public:
  IntrudingProgressDlg(std::function<void(IntrudingProgressDlg&)> intrude) : m_intrude(std::move(intrude)) {}
  void PumpMessages() override {
    if (!m_intruded) {
      m_intruded = true;
      m_intrude(*this);
    }
    CProgressDlg::PumpMessages();
  }

 private:
  std::function<void(IntrudingProgressDlg&)> m_intrude;
  bool m_intruded = false;
};

class IntrudedCreateDlg final : public CCreateDlg {
 public:
  IntrudedCreateDlg(Workspace& ws, std::function<void(IntrudingProgressDlg&)> intrude)
      : CCreateDlg(ws), m_intrude(std::move(intrude)) {
    m_seed = 3;
  }

 protected:
  std::unique_ptr<CProgressDlg> NewProgressDlg() override {
    return std::make_unique<IntrudingProgressDlg>(m_intrude);
  }

 private:
  std::function<void(IntrudingProgressDlg&)> m_intrude;
};

// A 6 × 5 lattice: the insertion reports progress, and pumps, many times.
void LoadLattice(Workspace& ws) {
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 6; ++i) {
      ws.m_points.push_back(std::make_unique<Point25D>(Point25D{10.0 * i, 10.0 * j, 1.0 + i + j}));
    }
  }
}

void ClickButton(TemplateDialog& dialog, int id) {
  // A click straight on the button: it passes the toolkit's modal blocking, as a window
  // that is no longer blocked would let it.
  qobject_cast<QPushButton*>(dialog.Item(id))->click();
}

struct Intrusion {
  const char* name;
  std::function<void(RunWindows&)> act;
  bool cancels = false;  // the run ends without results
};

TEST_F(GuiTest, CreateRunKeepsItsWindowsAndStartsNoOtherActionWhateverArrivesMeanwhile) {
  const std::vector<Intrusion> intrusions = {
      {"close request to the Create dialog (close box, Alt+F4)",
       [](RunWindows& w) { EXPECT_FALSE(w.create.close()); }},
      {"close event sent to the Create dialog",
       [](RunWindows& w) {
         QCloseEvent close;
         QApplication::sendEvent(&w.create, &close);
         EXPECT_FALSE(close.isAccepted());
       }},
      {"Escape on the Create dialog", [](RunWindows& w) { QTest::keyClick(&w.create, Qt::Key_Escape); }},
      {"reject of the Create dialog", [](RunWindows& w) { w.create.reject(); }},
      {"close request to the progress window", [](RunWindows& w) { EXPECT_FALSE(w.progress.close()); }},
      {"Escape on the progress window", [](RunWindows& w) { QTest::keyClick(&w.progress, Qt::Key_Escape); },
       true},
      {"the progress window's Cancel button", [](RunWindows& w) { ClickButton(w.progress, kIdCancel); },
       true},
      {"Enter on the progress window", [](RunWindows& w) { QTest::keyClick(&w.progress, Qt::Key_Return); }},
      {"close request to the main window", [](RunWindows& w) { EXPECT_FALSE(w.main.close()); }},
      {"Escape on the main window", [](RunWindows& w) { QTest::keyClick(&w.main, Qt::Key_Escape); }},
      {"main window: Load Input Data", [](RunWindows& w) { ClickButton(w.main, kIdLoadInputData); }},
      {"main window: Generalize Polylines",
       [](RunWindows& w) { ClickButton(w.main, kIdGeneralizePolylines); }},
      {"main window: Create TIN&Grid", [](RunWindows& w) { ClickButton(w.main, kIdCreateTinGrid); }},
      {"main window: EXIT", [](RunWindows& w) { ClickButton(w.main, kIdExit); }},
      {"main window: About", [](RunWindows& w) { w.main.OnSysCommand(kIdmAboutBox); }},
      {"main window: F1", [](RunWindows& w) { QTest::keyClick(&w.main, Qt::Key_F1); }},
      {"the Create dialog's own Create button", [](RunWindows& w) { ClickButton(w.create, kIdCreate); }},
      {"the Create dialog's Close button", [](RunWindows& w) { ClickButton(w.create, kIdCreateClose); }},
  };
  for (const Intrusion& intrusion : intrusions) {
    SCOPED_TRACE(intrusion.name);
    ScriptedPrompts prompts;  // a file dialog would fail the test: none has an answer
    CVRNDlg main;
    LoadLattice(main.m_workspace);
    ASSERT_TRUE(main.Create(nullptr));
    main.show();

    std::vector<std::string> nested;  // modal windows that came up inside the run
    struct Seen {
      bool intruded = false;
      bool createShown = false;
      bool progressShown = false;
      bool mainShown = false;
    } seen;
    IntrudedCreateDlg* createPtr = nullptr;
    IntrudedCreateDlg create(main.m_workspace, [&](IntrudingProgressDlg& progress) {
      // Anything modal that the intrusion opens is noted and closed at the next pump.
      QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal != createPtr) {
          nested.push_back(modal->windowTitle().toStdString());
          modal->hide();
        }
      });
      RunWindows windows{main, *createPtr, progress};
      intrusion.act(windows);
      QCoreApplication::processEvents();
      seen = {true, createPtr->isVisible(), progress.isVisible(), main.isVisible()};
    });
    createPtr = &create;

    std::string counts;
    bool openAfterRun = false;
    WhenModalShows([&](QWidget*) {
      ClickButton(create, kIdCreate);
      openAfterRun = create.isVisible();
      counts = create.ItemText(kIdCountsText);
      EXPECT_EQ(test::VisibleWindowTitles().size(), 2u) << "the main window and the Create dialog";
      ClickButton(create, kIdCreateClose);
    });
    EXPECT_EQ(create.DoModal(), kResultOk) << "ended by its Close button, not during the run";

    EXPECT_TRUE(seen.intruded);
    EXPECT_TRUE(seen.createShown);
    EXPECT_TRUE(seen.progressShown);
    EXPECT_TRUE(seen.mainShown);
    EXPECT_TRUE(openAfterRun);
    if (intrusion.cancels) {
      EXPECT_EQ(counts, kCreateCancelledText);
      EXPECT_TRUE(main.m_workspace.m_mesh.m_vertices.empty()) << "no mesh, as before the run";
    } else {
      EXPECT_NE(counts.find("  Vertexes: 30\n  Triangles: "), std::string::npos) << counts;
    }
    EXPECT_TRUE(nested.empty()) << ::testing::PrintToString(nested);
    EXPECT_TRUE(prompts.m_requests.empty()) << "no file dialog";
    EXPECT_TRUE(prompts.m_messages.empty());
    EXPECT_EQ(main.m_workspace.m_points.size(), 30u) << "nothing released";
    EXPECT_TRUE(main.isVisible());
    main.hide();
  }
}

// Once the run is over, the same requests work again.
TEST_F(GuiTest, AfterARunCloseRequestsAndActionsWorkAgain) {
  Workspace ws;
  LoadLattice(ws);
  ScriptedPrompts prompts;
  IntrudedCreateDlg create(ws, [](IntrudingProgressDlg&) {});
  WhenModalShows([&](QWidget*) {
    ClickButton(create, kIdCreate);
    EXPECT_FALSE(ActionInProgress::Any());
    QTest::keyClick(&create, Qt::Key_Escape);
  });
  EXPECT_EQ(create.DoModal(), kResultCancel);
  EXPECT_EQ(ws.m_mesh.m_vertices.size(), 30u);
}

}  // namespace
}  // namespace varnelo
