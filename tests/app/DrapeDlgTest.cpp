// The draped and soft breakline layers of the Create TIN&Grid dialog: the fields, and a
// Create that puts a line drawn without heights on the surface.
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "app/CreateDlg.h"
#include "app/Resources.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"
#include "tests/workspace/WorkspaceFixtures.h"

namespace varnelo {
namespace {

using test::Click;
using test::GuiTest;
using test::ScriptedPrompts;
using test::Shown;
using varnelo::testing::LoadSquareWithKerb;

// The small input has one polyline in layer "0" and one in "ORIGINAL", and the tip of both fields
// lists these names on lines of their own below a heading. The fields are usable from the start,
// without another control being switched on first.
TEST_F(GuiTest, DrapeFieldsAreEmptyByDefaultAndHintAtTheLayers) {
  Workspace ws;
  test::LoadSmallInput(ws);
  Shown<CCreateDlg> dialog(ws);
  const struct {
    int label;
    int field;
    const char* text;
  } fields[] = {{kIdDrapeLayersLabel, kIdDrapeLayers, "Draped breaklines from layers:"},
                {kIdSoftLayersLabel, kIdSoftLayers, "Soft breaklines from layers:"}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.text);
    const auto* label = qobject_cast<QLabel*>(dialog->Item(f.label));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), f.text);
    ASSERT_NE(qobject_cast<QLineEdit*>(dialog->Item(f.field)), nullptr);
    EXPECT_EQ(dialog->ItemText(f.field), "");
    EXPECT_EQ(dialog->Item(f.field)->toolTip().toStdString(), "Layers with polylines:\n0\nORIGINAL");
    EXPECT_TRUE(dialog->Item(f.field)->isEnabled());
  }
}

// The square with its kerb and a traverse drawn at elevation 0 from (2, 5) to (8, 5), across
// the Delaunay diagonal from (10, 0) to (0, 10): at (2, 5) the surface is 3 high.
TEST_F(GuiTest, CreateWithDrapedOrSoftLayersPutsTheTraverseOnTheSurface) {
  // Here typed is what goes into the field and shown is what the field holds after Create, since
  // the dialog writes the list back in its own form.
  struct Case {
    const char* name;
    int field;
    const char* typed;
    const char* shown;
    std::string report;
    std::vector<std::string> messages;
  };
  // Spaces around a name are dropped and names are joined again with a comma and a space. Draping
  // counts the traverse's two vertices. As a soft line it counts one crossing instead, at (5, 5),
  // where y = 5 meets the diagonal x + y = 10. An unknown layer is reported in a message but does
  // not stop the run.
  const Case cases[] = {
      {"draped",
       kIdDrapeLayers,
       " Traverse ",
       "Traverse",
       "Without heights:\n  Draped: 2\n  Soft crossings: 0",
       {}},
      {"soft",
       kIdSoftLayers,
       "Traverse",
       "Traverse",
       "Without heights:\n  Draped: 0\n  Soft crossings: 1",
       {}},
      {"an unknown layer beside it",
       kIdDrapeLayers,
       "Traverse,Fence",
       "Traverse, Fence",
       "Without heights:\n  Draped: 2\n  Soft crossings: 0",
       {"Breakline layers without polylines: Fence"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    LoadSquareWithKerb(ws);
    auto traverse = std::make_unique<Polyline25D>();
    traverse->m_vertices = {{2, 5, 0}, {8, 5, 0}};
    traverse->m_layer = "Traverse";
    ws.m_polylines.push_back(std::move(traverse));
    ScriptedPrompts prompts;
    Shown<CCreateDlg> dialog(ws);
    // A fixed seed keeps the run repeatable.
    dialog->m_seed = 2;
    dialog->SetItemText(c.field, c.typed);
    Click(*dialog, kIdCreate);
    EXPECT_EQ(dialog->ItemText(c.field), c.shown);
    EXPECT_EQ(dialog->ItemText(kIdBreaklinesText), c.report);
    EXPECT_EQ(prompts.Texts(), c.messages);
    bool found = false;
    for (const Vertex25D* v : ws.m_mesh.m_vertices) {
      // The coordinates are small whole numbers taken over from the input, so they can be compared
      // exactly. The height is computed and gets a tolerance, and 3 instead of the drawn 0 shows
      // that it came from the surface.
      if (v->x == 2 && v->y == 5) {
        found = true;
        EXPECT_NEAR(v->z, 3.0, 1e-9);
      }
    }
    EXPECT_TRUE(found) << "the traverse's first point is a vertex";
  }
}

}  // namespace
}  // namespace varnelo
