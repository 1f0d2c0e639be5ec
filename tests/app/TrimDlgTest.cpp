// The trim fields of the Create TIN&Grid dialog: a boundary and the longest side a face may
// keep, the TIN and grid a Create makes with them, and what it reports.
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "app/CreateDlg.h"
#include "app/Resources.h"
#include "tests/app/DialogFixtures.h"
#include "tests/app/GuiTest.h"
#include "workspace/TrimFields.h"

namespace varnelo {
namespace {

using test::Click;
using test::GuiTest;
using test::ScriptedPrompts;
using test::Shown;

// An 11 x 11 lattice at height 5 (200 faces) and a site outline around its middle 6 x 6
// (72 faces) on layer "Site".
void LoadSite(Workspace& ws) {
  // 121 points make 10 x 10 unit squares of two faces each, hence 200 faces.
  for (int j = 0; j <= 10; ++j)
    for (int i = 0; i <= 10; ++i)
      ws.m_points.push_back(std::make_unique<Point25D>(Point25D{1.0 * i, 1.0 * j, 5}));
  auto site = std::make_unique<Polyline25D>();
  // The corners lie on lattice points and the sides follow lattice lines, so the outline cuts
  // through no square: 6 x 6 squares of two faces give the 72 inside, and 200 - 72 = 128 are
  // outside.
  site->m_vertices = {{2, 2, 5}, {8, 2, 5}, {8, 8, 5}, {2, 8, 5}};
  site->m_closed = true;
  site->m_layer = "Site";
  ws.m_polylines.push_back(std::move(site));
}

TEST_F(GuiTest, TrimFieldsAreEmptyByDefault) {
  Workspace ws;
  LoadSite(ws);
  Shown<CCreateDlg> dialog(ws);
  // The cast gives null both for a missing item and for one of another class, so the ASSERT must
  // come before the label is used.
  for (const auto& [id, text] : {std::pair{kIdBoundaryLayersLabel, "Boundary from layers:"},
                                 std::pair{kIdMaxEdgeLabel, "Max. edge length:"}}) {
    const auto* label = qobject_cast<QLabel*>(dialog->Item(id));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), text);
  }
  for (const int id : {kIdBoundaryLayers, kIdMaxEdge}) {
    ASSERT_NE(qobject_cast<QLineEdit*>(dialog->Item(id)), nullptr);
    EXPECT_EQ(dialog->ItemText(id), "");
    EXPECT_TRUE(dialog->Item(id)->isEnabled()) << "a TIN parameter: no grid needed";
  }
  // The tip names the layers of the workspace's polylines, so LoadSite has to run before the
  // dialog is made.
  EXPECT_EQ(dialog->Item(kIdBoundaryLayers)->toolTip().toStdString(), "Layers with polylines:\nSite");
}

TEST_F(GuiTest, CreateTrimsTheTinAndItsGrid) {
  struct Case {
    const char* name;
    const char* boundary;
    const char* maxEdge;
    std::size_t faces;  // of the TIN after the Create; 0: no Create ran
    std::string report;
    std::vector<std::string> messages;
  };
  // With a limit of 1.2 the unit sides pass, but each face also has a diagonal of about 1.414, so
  // all 200 are removed. A boundary layer without closed polylines gives a message and trims
  // nothing: the Create still runs and keeps its 200 faces. A length of "0" is refused before any
  // Create.
  const Case cases[] = {
      {"untrimmed", "", "", 200, "", {}},
      {"the site", "Site", "", 72, "Removed faces:\n  Outside: 128\n  Long sides: 0", {}},
      {"diagonals too long", "", "1.2", 0, "Removed faces:\n  Outside: 0\n  Long sides: 200", {}},
      {"a layer without rings",
       "Kerb",
       "",
       200,
       "Removed faces:\n  Outside: 0\n  Long sides: 0",
       {"No closed polylines on the boundary layers: Kerb"}},
      {"a refused length", "Site", "0", 0, "", {kMaxEdgeMessage}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace ws;
    LoadSite(ws);
    ScriptedPrompts prompts;
    Shown<CCreateDlg> dialog(ws);
    dialog->m_seed = 2;
    dialog->SetChecked(kIdCreateGrid, true);
    dialog->SetItemText(kIdGridResolution, "1");
    dialog->SetItemText(kIdBoundaryLayers, c.boundary);
    dialog->SetItemText(kIdMaxEdge, c.maxEdge);
    Click(*dialog, kIdCreate);
    EXPECT_EQ(prompts.Texts(), c.messages);
    // The refusal is recognised by its message and not by a face count of 0, because the 1.2 case
    // also ends with no faces after a Create that did run.
    const bool refused = !c.messages.empty() && c.messages.front() == kMaxEdgeMessage;
    if (refused) {
      EXPECT_TRUE(ws.m_mesh.m_faces.empty()) << "no Create ran";
      continue;
    }
    EXPECT_EQ(ws.m_mesh.m_faces.size(), c.faces);
    EXPECT_EQ(dialog->ItemText(kIdTrimText), c.report);
    // The node count is the same for each trim: a node without a face under it stays in the grid
    // and gets -9999 as its height.
    ASSERT_EQ(ws.m_gridPoints.size(), 100u);
    for (const auto& node : ws.m_gridPoints) {
      // The bounds are inclusive because nodes on the outline itself still get their height from
      // the faces inside it.
      const bool inSite = node->x >= 2 && node->y >= 2 && node->x <= 8 && node->y <= 8;
      // 200 faces keep each node, 72 keep those within the site, and 0 faces leave no node with a
      // height.
      const bool kept = c.faces == 200 || (c.faces == 72 && inSite);
      EXPECT_EQ(node->z, kept ? 5.0 : -9999.0) << node->x << " " << node->y;
    }
  }
}

}  // namespace
}  // namespace varnelo
