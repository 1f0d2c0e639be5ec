// The breakline layers of the Create TIN&Grid dialog: the field, its hint of the loaded
// layers, the constrained TIN of a Create and the report of what it made.
#include <QLabel>
#include <QLineEdit>
#include <string>
#include <vector>

#include "app/CreateDlg.h"
#include "app/Resources.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"
#include "tests/workspace/WorkspaceFixtures.h"
#include "workspace/DialogTexts.h"

namespace varnelo {
namespace {

using test::Click;
using test::GuiTest;
using test::ScriptedPrompts;
using test::Shown;
using varnelo::testing::HasEdge;
using varnelo::testing::LoadSquareWithKerb;

TEST_F(GuiTest, BreaklineFieldIsEmptyByDefaultAndHintsAtTheLayers) {
  Workspace ws;
  test::LoadSmallInput(ws);
  Shown<CCreateDlg> dialog(ws);
  const auto* label = qobject_cast<QLabel*>(dialog->Item(kIdBreaklineLayersLabel));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text().toStdString(), "Breaklines from layers:");
  ASSERT_NE(qobject_cast<QLineEdit*>(dialog->Item(kIdBreaklineLayers)), nullptr);
  EXPECT_EQ(dialog->ItemText(kIdBreaklineLayers), "");
  EXPECT_EQ(dialog->Item(kIdBreaklineLayers)->toolTip().toStdString(), "Layers with polylines:\n0\nORIGINAL");
  EXPECT_EQ(dialog->ItemText(kIdBreaklinesText), "");
  EXPECT_TRUE(dialog->Item(kIdBreaklineLayers)->isEnabled()) << "a TIN parameter: no grid needed";
}

TEST_F(GuiTest, CreateWithBreaklineLayersKeepsTheKerbAsAnEdge) {
  struct Case {
    const char* name;
    const char* typed;
    const char* shown;  // the field after the Create
    bool constrained;   // the TIN has the kerb's diagonal instead of the Delaunay one
    std::string report;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"empty field: the Delaunay TIN", "", "", false, "", {}},
      {"the kerb's layer", "Kerb", "Kerb", true, "Breaklines:\n  Segments: 1\n  Crossings: 0", {}},
      {"an unknown layer beside it, spaces trimmed",
       " Ditch ,Kerb ",
       "Ditch, Kerb",
       true,
       "Breaklines:\n  Segments: 1\n  Crossings: 0",
       {"Breakline layers without polylines: Ditch"}},
      {"names compared case-sensitively",
       "kerb",
       "kerb",
       false,
       "Breaklines:\n  Segments: 0\n  Crossings: 0",
       {"Breakline layers without polylines: kerb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    LoadSquareWithKerb(ws);
    ScriptedPrompts prompts;
    Shown<CCreateDlg> dialog(ws);
    dialog->m_seed = 2;
    dialog->SetItemText(kIdBreaklineLayers, c.typed);
    Click(*dialog, kIdCreate);
    ASSERT_EQ(ws.m_mesh.m_faces.size(), 2u);
    EXPECT_EQ(HasEdge(ws.m_mesh, 0, 0, 10.2, 10.2), c.constrained);
    EXPECT_EQ(HasEdge(ws.m_mesh, 10, 0, 0, 10), !c.constrained);
    EXPECT_EQ(dialog->ItemText(kIdBreaklineLayers), c.shown);
    EXPECT_EQ(dialog->ItemText(kIdBreaklinesText), c.report);
    EXPECT_EQ(prompts.Texts(), c.messages);
    EXPECT_NE(dialog->ItemText(kIdCountsText).find("TIN:\n  Vertexes: 4\n  Triangles: 2"), std::string::npos)
        << "the counts as without breaklines";
  }
}

// The layers are a parameter of the workspace: a second opening of the dialog shows them, and
// a Create without them drops the report of the one before.
TEST_F(GuiTest, BreaklineLayersStayWithTheWorkspace) {
  Workspace ws;
  LoadSquareWithKerb(ws);
  ScriptedPrompts prompts;
  {
    Shown<CCreateDlg> dialog(ws);
    dialog->SetItemText(kIdBreaklineLayers, "Kerb");
    Click(*dialog, kIdCreateClose);
  }
  EXPECT_EQ(ws.m_breaklineLayers, std::vector<std::string>{"Kerb"});
  Shown<CCreateDlg> dialog(ws);
  EXPECT_EQ(dialog->ItemText(kIdBreaklineLayers), "Kerb");
  Click(*dialog, kIdCreate);
  EXPECT_TRUE(HasEdge(ws.m_mesh, 0, 0, 10.2, 10.2));
  EXPECT_NE(dialog->ItemText(kIdBreaklinesText), "");
  dialog->SetItemText(kIdBreaklineLayers, "");
  Click(*dialog, kIdCreate);
  EXPECT_TRUE(HasEdge(ws.m_mesh, 10, 0, 0, 10));
  EXPECT_EQ(dialog->ItemText(kIdBreaklinesText), "");
  EXPECT_FALSE(ws.m_breaklineCounts.has_value());
  EXPECT_TRUE(prompts.m_messages.empty());
}

}  // namespace
}  // namespace varnelo
