// The user's Cancel in the progress window of a Create run and of a save: the run ends
// without results and the dialog says so; the save puts no file in place.
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/CreateDlg.h"
#include "app/GeneralizeDlg.h"
#include "app/Resources.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"
#include "tests/workspace/WorkspaceFixtures.h"
#include "workspace/CreateAction.h"
#include "workspace/DialogTexts.h"

namespace varnelo {
namespace {

using test::Click;
using test::GuiTest;
using test::ScriptedPrompts;
using test::Shown;
using varnelo::testing::CreateState;
using varnelo::testing::StateOf;

using UserAct = std::function<void(CProgressDlg&)>;

void ClickCancel(CProgressDlg& progress) {
  QTest::mouseClick(progress.m_cancelButton, Qt::LeftButton);
}

void PressEscape(CProgressDlg& progress) {
  QTest::keyClick(&progress, Qt::Key_Escape);
}

// A progress window whose user acts at its n-th pump (never at 0), noting the status line
// of that moment.
class UserProgressDlg final : public CProgressDlg {
 public:
  UserProgressDlg(int atPump, UserAct act, std::string& statusSeen)
      : m_atPump(atPump), m_act(std::move(act)), m_statusSeen(statusSeen) {}
  void PumpMessages() override {
    if (++m_pumps == m_atPump) {
      m_statusSeen = m_statusText->text().toStdString();
      m_act(*this);
    }
    CProgressDlg::PumpMessages();
  }

 private:
  int m_atPump;
  UserAct m_act;
  std::string& m_statusSeen;
  int m_pumps = 0;
};

class UserCreateDlg final : public CCreateDlg {
 public:
  explicit UserCreateDlg(Workspace& ws) : CCreateDlg(ws) { m_seed = 4; }
  int m_atPump = 0;
  UserAct m_act;
  std::string m_statusSeen;

 protected:
  std::unique_ptr<CProgressDlg> NewProgressDlg() override {
    return std::make_unique<UserProgressDlg>(m_atPump, m_act, m_statusSeen);
  }
};

struct CancelMoment {
  const char* name;
  UserAct act;
  int atPump;
  const char* status;  // the step the cancel falls in
};

// 400 points report each insertion percent (99 pumps), then the grid's 19 row steps.
TEST_F(GuiTest, CancelledCreateKeepsTheDataAndSaysSo) {
  const std::vector<CancelMoment> moments = {
      {"Cancel clicked at the first insertion report", ClickCancel, 1, "Creating TIN..."},
      {"Escape halfway through the insertions", PressEscape, 50, "Creating TIN..."},
      {"Cancel clicked while the grid is sampled", ClickCancel, 99 + 5, "Creating Grid..."},
  };
  for (const CancelMoment& moment : moments) {
    SCOPED_TRACE(moment.name);
    Workspace ws;
    varnelo::testing::LoadSurveyWithGrid(ws, 400);
    ScriptedPrompts prompts;
    Shown<UserCreateDlg> dialog(ws);
    Click(*dialog, kIdCreate);
    const CreateState before = StateOf(ws, dialog->m_gridRows, dialog->m_gridColumns);
    ASSERT_FALSE(before.faces.empty());
    ASSERT_FALSE(before.grid.empty());

    // A run that ended would weld, triangulate and sample differently.
    dialog->SetItemText(kIdWeldTolerance, "2");
    dialog->SetItemText(kIdGridResolution, "7");
    dialog->m_atPump = moment.atPump;
    dialog->m_act = moment.act;
    Click(*dialog, kIdCreate);
    EXPECT_EQ(dialog->m_statusSeen, moment.status);
    EXPECT_EQ(dialog->ItemText(kIdCountsText), kCreateCancelledText);
    EXPECT_EQ(dialog->ItemText(kIdExtentsText), CreateExtentsText())
        << "as every run starts: no run's extents";
    EXPECT_TRUE(StateOf(ws, dialog->m_gridRows, dialog->m_gridColumns) == before);
    EXPECT_TRUE(prompts.m_messages.empty());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_EQ(test::VisibleWindowTitles(), std::vector<std::string>{"Create TIN&Grid"})
        << "progress window gone";

    // The next run, not cancelled, ends as usual.
    dialog->m_atPump = 0;
    Click(*dialog, kIdCreate);
    EXPECT_NE(dialog->ItemText(kIdCountsText).find("TIN:\n  Vertexes: "), std::string::npos);
    EXPECT_FALSE(StateOf(ws, dialog->m_gridRows, dialog->m_gridColumns) == before);
  }
}

// The cancelled run's line stays in the counts pane: wrapped short of the extents pane beside
// it, which the counts' label (as laid out) reaches under, and whole within the label's
// height; the label itself keeps its place. A finished run's counts have the label's width
// again.
TEST_F(GuiTest, CancelledTextStaysInsideItsPane) {
  Workspace ws;
  varnelo::testing::LoadSurvey(ws, 50);
  ScriptedPrompts prompts;
  Shown<UserCreateDlg> dialog(ws);
  auto* counts = qobject_cast<QLabel*>(dialog->Item(kIdCountsText));
  const QRect extents = dialog->Item(kIdExtentsText)->geometry();
  const QRect laidOut = dialog->Units().ToPixels(15, 223, 139, 98);
  ASSERT_EQ(counts->geometry(), laidOut);
  ASSERT_GT(laidOut.right(), extents.left()) << "the label reaches under the extents pane";

  dialog->m_atPump = 1;
  dialog->m_act = ClickCancel;
  Click(*dialog, kIdCreate);
  ASSERT_EQ(counts->text().toStdString(), kCreateCancelledText);
  EXPECT_EQ(counts->geometry(), laidOut);
  const QRect room = counts->contentsRect();
  const QRect text = QFontMetrics(counts->font())
                         .boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, counts->text());
  EXPECT_LT(counts->x() + room.left() + text.right(), extents.left());
  EXPECT_LE(text.height(), room.height());

  dialog->m_atPump = 0;
  Click(*dialog, kIdCreate);
  EXPECT_NE(dialog->ItemText(kIdCountsText).find("TIN:\n  Vertexes: "), std::string::npos);
  EXPECT_EQ(counts->contentsRect().width(), laidOut.width());
}

// A cancelled Create with breakline layers: the TIN and the breakline report of the Create
// before stay, the next run constrains the TIN.
TEST_F(GuiTest, CancelledCreateWithBreaklinesKeepsTheDataAsBefore) {
  Workspace ws;
  varnelo::testing::LoadSurveyWithGrid(ws, 400);
  ws.m_polylines.front()->m_layer = "Kerb";
  ScriptedPrompts prompts;
  Shown<UserCreateDlg> dialog(ws);
  Click(*dialog, kIdCreate);
  const CreateState before = StateOf(ws, dialog->m_gridRows, dialog->m_gridColumns);
  ASSERT_FALSE(ws.m_breaklineCounts.has_value());

  dialog->SetItemText(kIdBreaklineLayers, "Kerb");
  dialog->m_atPump = 50;
  dialog->m_act = ClickCancel;
  Click(*dialog, kIdCreate);
  EXPECT_EQ(dialog->m_statusSeen, "Creating TIN...");
  EXPECT_EQ(dialog->ItemText(kIdCountsText), kCreateCancelledText);
  EXPECT_EQ(dialog->ItemText(kIdBreaklinesText), "");
  EXPECT_TRUE(StateOf(ws, dialog->m_gridRows, dialog->m_gridColumns) == before);
  EXPECT_FALSE(ws.m_breaklineCounts.has_value());
  EXPECT_TRUE(prompts.m_messages.empty());

  dialog->m_atPump = 0;
  Click(*dialog, kIdCreate);
  ASSERT_TRUE(ws.m_breaklineCounts.has_value());
  EXPECT_EQ(ws.m_breaklineCounts->segments, 49);
  EXPECT_EQ(dialog->ItemText(kIdBreaklinesText), BreaklineCountsText(*ws.m_breaklineCounts));
  EXPECT_FALSE(StateOf(ws, dialog->m_gridRows, dialog->m_gridColumns) == before);
}

// Clicks Cancel in the progress window once the next pump lets the event loop run.
void CancelAtTheFirstPump() {
  QTimer::singleShot(0, [] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* progress = dynamic_cast<CProgressDlg*>(window); progress != nullptr && progress->isVisible())
        ClickCancel(*progress);
    }
  });
}

struct SaveDialog {
  const char* name;
  std::function<std::unique_ptr<TemplateDialog>(Workspace&)> make;
  int saveButton;
  std::vector<std::string> files;  // what the save writes, from site.dxf
};

TEST_F(GuiTest, CancelledSaveKeepsTheOldFiles) {
  const std::vector<SaveDialog> dialogs = {
      {"Create TIN&Grid",
       [](Workspace& ws) { return std::make_unique<CCreateDlg>(ws); },
       kIdCreateSave,
       {"site.dxf", "site.xyz"}},
      {"Generalize Polylines",
       [](Workspace& ws) { return std::make_unique<CGeneralizeDlg>(ws); },
       kIdGeneralizeSave,
       {"site.dxf"}},
  };
  Workspace ws;
  varnelo::testing::LoadSurveyWithGrid(ws, 400);
  std::int32_t rows = 0, columns = 0;
  NullProgressReporter silent;
  ASSERT_TRUE(RunCreate(ws, rows, columns, silent, 4u));
  for (const SaveDialog& d : dialogs) {
    SCOPED_TRACE(d.name);
    varnelo::testing::ScratchFolder dir;
    for (const std::string& name : d.files) dir.Write(name, "old " + name);
    ScriptedPrompts prompts;
    const std::unique_ptr<TemplateDialog> dialog = d.make(ws);
    ASSERT_TRUE(dialog->Create(nullptr));
    dialog->show();

    prompts.m_answers = {dir / "site.dxf"};
    CancelAtTheFirstPump();
    Click(*dialog, d.saveButton);
    EXPECT_EQ(dir.Entries(), std::set<std::string>(d.files.begin(), d.files.end()));
    for (const std::string& name : d.files) EXPECT_EQ(test::ReadFile(dir / name), "old " + name);
    EXPECT_TRUE(prompts.m_messages.empty());
    EXPECT_TRUE(dialog->isEnabled());

    // Saved again without a cancel, the files are replaced.
    prompts.m_answers = {dir / "site.dxf"};
    Click(*dialog, d.saveButton);
    for (const std::string& name : d.files) EXPECT_NE(test::ReadFile(dir / name), "old " + name);
    EXPECT_TRUE(prompts.m_messages.empty());
    dialog->hide();
  }
}

}  // namespace
}  // namespace varnelo
