/*
 * Runs the generalize dialog on prepared polylines and compares its counts, the workspace and the
 * saved drawings. A run replaces the vertices in the workspace, so later runs and saves in a test
 * start from the previous result. The order of the clicks is therefore part of what is tested.
 */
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

// Polylines of five nearly collinear vertices (the middle ones 0.01 off the chord) in
// three layers: exactly "ORIGINAL", the same word in lower case, and a longer name.
void LoadWigglyLines(Workspace& ws) {
  for (const char* layer : {"ORIGINAL", "original", "ORIGINAL2"}) {
    auto line = std::make_unique<Polyline25D>();
    line->m_layer = layer;
    // The vertices lie at x = 0, 10, 20, 30 and 40, with y alternating between 0 and 0.01. At the
    // default tolerance of 0.05 the three middle ones can go, which leaves the two ends.
    for (int i = 0; i < 5; ++i) line->AppendVertex({10.0 * i, (i % 2) * 0.01, 1.0});
    ws.m_polylines.push_back(std::move(line));
  }
}

// The last argument is text, so that it can also be the dash shown before a first run.
std::string Info(int polylines, int original, const std::string& generalized) {
  return "Polylines: " + std::to_string(polylines) +
         "\n--------------------\nPoints in Polylines:\n  Original: " + std::to_string(original) +
         "\n  Generalized: " + generalized + "\n";
}

TEST_F(GuiTest, GeneralizeSkipsLayerOriginalAndReportsCountsBeforeAndAfter) {
  Workspace ws;
  LoadWigglyLines(ws);
  ScriptedPrompts prompts;
  Shown<CGeneralizeDlg> dialog(ws);
  EXPECT_EQ(dialog->ItemText(kIdGeneralizeInfo), Info(3, 15, "-"));
  Click(*dialog, kIdGeneralize);
  // The skipped line keeps 5 vertices and the other two keep 2 each, which makes 9. Just the exact
  // name "ORIGINAL" is skipped, neither the lower-case word nor the longer name.
  EXPECT_EQ(dialog->ItemText(kIdGeneralizeInfo), Info(3, 15, "9"));
  EXPECT_EQ(ws.m_polylines[0]->m_vertices.size(), 5u) << "layer ORIGINAL is left alone";
  EXPECT_EQ(ws.m_polylines[1]->m_vertices.size(), 2u);
  EXPECT_EQ(ws.m_polylines[2]->m_vertices.size(), 2u);

  // A second run works on the result of the first.
  Click(*dialog, kIdGeneralize);
  EXPECT_EQ(dialog->ItemText(kIdGeneralizeInfo), Info(3, 9, "9"));

  // Cleared, the box lets every polyline be generalized, those in ORIGINAL included.
  Click(*dialog, kIdSkipOriginalLayer);
  Click(*dialog, kIdGeneralize);
  // The original count is taken before the run and is still 9. Now the first line is reduced as
  // well, giving 3 * 2 = 6.
  EXPECT_EQ(dialog->ItemText(kIdGeneralizeInfo), Info(3, 9, "6"));
  EXPECT_FALSE(ws.m_skipOriginalLayer);
  EXPECT_TRUE(prompts.m_messages.empty());
}

TEST_F(GuiTest, GeneralizeWithRejectedToleranceChangesNothing) {
  Workspace ws;
  LoadWigglyLines(ws);
  ScriptedPrompts prompts;
  Shown<CGeneralizeDlg> dialog(ws);
  dialog->SetItemText(kIdGeneralizeTolerance, "-1");
  Click(*dialog, kIdGeneralize);
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Generalize tolerance has to be greater than zero!"});
  EXPECT_EQ(dialog->ItemText(kIdGeneralizeTolerance), "0.05") << "the stored tolerance again";
  EXPECT_EQ(dialog->ItemText(kIdGeneralizeInfo), Info(3, 15, "-"));
  EXPECT_EQ(PointsInPolylines(ws.m_polylines), 15u);

  // A tolerance larger than the wiggles keeps every vertex.
  dialog->SetItemText(kIdGeneralizeTolerance, "0.001");
  // The tolerance of 0.001 is below the 0.01 offset, so the middle vertices stay and the count
  // remains 15.
  Click(*dialog, kIdGeneralize);
  EXPECT_EQ(dialog->ItemText(kIdGeneralizeInfo), Info(3, 15, "15"));
}

TEST_F(GuiTest, GeneralizeWithNothingLoadedReportsZeros) {
  Workspace ws;
  ScriptedPrompts prompts;
  Shown<CGeneralizeDlg> dialog(ws);
  Click(*dialog, kIdGeneralize);
  // A run over no polylines still counts as a run, so the result reads "0" and not the dash.
  EXPECT_EQ(dialog->ItemText(kIdGeneralizeInfo), Info(0, 0, "0"));
  EXPECT_TRUE(prompts.m_messages.empty());
}

TEST_F(GuiTest, GeneralizeThenSaveWritesTheGeneralizedPolylines) {
  testing::ScratchFolder dir;
  Workspace ws;
  LoadWigglyLines(ws);
  ScriptedPrompts prompts;
  Shown<CGeneralizeDlg> dialog(ws);
  // The answers are used in order, one for each Save click.
  prompts.m_answers = {dir.Path("before.dxf"), dir.Path("after.dxf")};
  Click(*dialog, kIdGeneralizeSave);
  Click(*dialog, kIdGeneralize);
  Click(*dialog, kIdGeneralizeSave);
  const auto vertices = [](const std::string& dxf) {
    std::size_t n = 0;
    // The group code line is part of the search text, so the word VERTEX elsewhere in the file
    // does not count. The line ends are the CR LF pairs the drawing is written with.
    const std::string vertex = "0\r\nVERTEX\r\n";
    for (std::size_t at = dxf.find(vertex); at != std::string::npos; at = dxf.find(vertex, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(vertices(test::ReadFile(dir.Path("before.dxf"))), 15u);
  EXPECT_EQ(vertices(test::ReadFile(dir.Path("after.dxf"))), 9u);
}

}  // namespace
}  // namespace varnelo
