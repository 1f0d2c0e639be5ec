/*
 * Triggers the Volumes entry of the main window's menu and checks the questions it asks and the
 * report it shows. The entry measures the TIN in the window's own workspace, so the order of the
 * steps matters: first without a TIN, then, after a slope is built, against a level, against a
 * drawing and with the question cancelled. Each step has its own ScriptedPrompts in a block, so
 * messages and answers do not carry over to the next.
 */
#include <QAction>
#include <QMenu>
#include <algorithm>

#include "app/Resources.h"
#include "app/VRNDlg.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"
#include "workspace/CreateAction.h"
#include "workspace/VolumeAction.h"

namespace varnelo {
namespace {

using test::DxfDrawing;
using test::DxfPoint;
using test::GuiTest;
using test::ScriptedPrompts;

// The plane z = x - 500000 over a 10 m square, triangulated in the main window's workspace.
void BuildSlope(CVRNDlg& main) {
  // The height equals dx, so the slope climbs from 0 to 10 across the square.
  for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
    main.m_workspace.m_points.push_back(std::make_unique<Point25D>(Point25D{500000 + dx, 5000000 + dy, dx}));
  std::int32_t rows = 0, columns = 0;
  NullProgressReporter progress;
  // A failed ASSERT leaves this helper but not the test that called it, so the figures below would
  // then fail too.
  ASSERT_TRUE(RunCreate(main.m_workspace, rows, columns, progress, 1u));
}

// Finds the entry by its text and gives null when the menu has none, so the caller must check
// before it triggers it.
QAction* VolumesEntry(CVRNDlg& main) {
  const QList<QAction*> actions = main.SystemMenu()->actions();
  const auto found = std::find_if(actions.begin(), actions.end(),
                                  [](const QAction* a) { return a->text() == QString(kVolumesMenuText); });
  return found == actions.end() ? nullptr : *found;
}

// The menu's Volumes asks for a level (a wrong one again), or with none for a base drawing,
// and reports the figures under what they were measured against.
TEST_F(GuiTest, VolumesMeasureTheTinAgainstALevelOrADrawing) {
  test::Shown<CVRNDlg> main;
  QAction* entry = VolumesEntry(*main);
  ASSERT_NE(entry, nullptr);
  {
    ScriptedPrompts prompts;
    entry->trigger();
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kVolumeNoTinText});
    EXPECT_TRUE(prompts.m_textQuestions.empty()) << "nothing asked without a TIN";
  }
  BuildSlope(*main);
  {
    ScriptedPrompts prompts;
    // "2 m" is not a plain number, so it brings the level message and a second question, which "2"
    // answers.
    prompts.m_textAnswers = {"2 m", "2"};
    entry->trigger();
    ASSERT_EQ(prompts.Texts().size(), 2u);
    EXPECT_EQ(prompts.Texts()[0], kVolumeBaseLevelMessage);
    // Above level 2 the slope runs from x = 2 to 10: 8 * 8 / 2 * 10 = 320 of fill over 80 square
    // metres. Below it, 2 * 2 / 2 * 10 = 20 of cut over 20. The surface rises at 45 degrees, so
    // its own area is 100 * 1.41421.
    EXPECT_EQ(
        prompts.Texts()[1],
        "Base level: 2\n\nFill: 320.000\nCut: 20.000\nNet: 300.000\nFill area: 80.000\nCut area: 20.000\n"
        "Region area: 100.000\nTop area 3D: 141.421\n");
  }
  testing::ScratchFolder folder;
  const std::string flat = folder.Path("flat.dxf");
  // A level base at height 1 that reaches 10 m beyond the slope on each side, so it covers the
  // whole square. Fill is 9 * 9 / 2 * 10 = 405 and cut 1 * 1 / 2 * 10 = 5.
  test::WriteFile(flat, DxfDrawing(DxfPoint(499990, 4999990, 1) + DxfPoint(500020, 4999990, 1) +
                                   DxfPoint(500020, 5000020, 1) + DxfPoint(499990, 5000020, 1)));
  {
    ScriptedPrompts prompts;
    prompts.m_textAnswers = {""};
    prompts.m_answers = {flat};
    entry->trigger();
    ASSERT_EQ(prompts.Texts().size(), 1u);
    // rfind with position 0 can match at the start alone, so this compares the beginning of the
    // report and leaves the rest open.
    EXPECT_EQ(prompts.Texts()[0].rfind("Base: flat.dxf\n\nFill: 405.000\nCut: 5.000\n", 0), 0u)
        << prompts.Texts()[0];
    EXPECT_EQ(main->m_workspace.m_points.size(), 4u) << "the base is loaded aside";
  }
  {
    ScriptedPrompts prompts;  // cancelled at the question: nothing more
    // nullopt cancels the question, unlike the empty answer above, which goes on to ask for a
    // drawing.
    prompts.m_textAnswers = {std::nullopt};
    entry->trigger();
    EXPECT_TRUE(prompts.Texts().empty());
  }
}

}  // namespace
}  // namespace varnelo
