/*
 * Checks what the generalize dialog shows when it opens, and how closing it carries the tolerance
 * and the layer option back to the workspace. Closing by button reads the fields, while Escape
 * leaves the workspace as it was.
 */
#include <map>

#include "app/GeneralizeDlg.h"
#include "app/Resources.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"

namespace varnelo {
namespace {

using test::Click;
using test::GuiTest;
using test::ScriptedPrompts;
using test::Shown;

TEST_F(GuiTest, GeneralizeDialogShowsTheWorkspace) {
  Workspace ws;
  test::LoadSmallInput(ws);
  Shown<CGeneralizeDlg> dialog(ws);
  EXPECT_EQ(dialog->windowTitle(), "Generalize Polylines");
  EXPECT_EQ(dialog->ItemText(kIdGeneralizeTolerance), "0.05");
  EXPECT_TRUE(dialog->IsChecked(kIdSkipOriginalLayer));
  EXPECT_EQ(dialog->ItemText(kIdSkipOriginalLayer), "Skip objects in layer \"ORIGINAL\"");
  // The count of 5 is the sum of 3 and 2 vertices, and the dash stands until a run has produced a
  // result.
  EXPECT_EQ(dialog->ItemText(kIdGeneralizeInfo),
            "Polylines: 2\n--------------------\nPoints in Polylines:\n  Original: 5\n  Generalized: -\n");
}

TEST_F(GuiTest, GeneralizeDialogValidatesTheTolerance) {
  struct Case {
    const char* text;
    double stored;
    bool rejected;
  };
  // The number at the start of the text counts and the rest is ignored, so "0.05abc" is accepted
  // as 0.05, while "0,5" stops at the comma, gives 0 and is rejected. Text without a number is
  // rejected too.
  const std::vector<Case> cases = {
      {"0", 0.05, true},   {"-0.1", 0.05, true},     {"abc", 0.05, true}, {"", 0.05, true},
      {"0,5", 0.05, true}, {"0.05abc", 0.05, false}, {"2.5", 2.5, false}, {" 1e-2", 0.01, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Workspace ws;
    ws.m_generalizeTolerance = 0.05;
    ScriptedPrompts prompts;
    Shown<CGeneralizeDlg> dialog(ws);
    dialog->SetItemText(kIdGeneralizeTolerance, c.text);
    dialog->SetChecked(kIdSkipOriginalLayer, false);
    Click(*dialog, kIdGeneralizeClose);
    // A rejected tolerance does not keep the dialog open: it closes with OK and the workspace
    // keeps its old tolerance.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), kResultOk);
    EXPECT_FALSE(ws.m_skipOriginalLayer) << "stored before the tolerance";
    EXPECT_EQ(ws.m_generalizeTolerance, c.stored);
    EXPECT_EQ(prompts.Texts(),
              c.rejected ? std::vector<std::string>{"Generalize tolerance has to be greater than zero!"}
                         : std::vector<std::string>{});
  }
}

TEST_F(GuiTest, EscapeEndsTheGeneralizeDialogWithoutReadingIt) {
  Workspace ws;
  ScriptedPrompts prompts;
  {
    Shown<CGeneralizeDlg> dialog(ws);
    // A zero would bring up the tolerance message if the field were read, so the empty message
    // list below shows that Escape skipped the reading.
    dialog->SetItemText(kIdGeneralizeTolerance, "0");
    QTest::keyClick(dialog->Item(kIdGeneralizeTolerance), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), kResultCancel);
  }
  EXPECT_TRUE(prompts.m_messages.empty());
  EXPECT_EQ(ws.m_generalizeTolerance, 0.05);
}

}  // namespace
}  // namespace varnelo
