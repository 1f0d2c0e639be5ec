/*
 * Pins the texts the dialogs show for counts, extents, generalization, breaklines and layers,
 * mostly as whole strings, so that line breaks, indents and dashes count too. A dash stands for a
 * value that no run has produced yet. The tests build small workspaces and polyline lists by hand,
 * without loading a file or running an action.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "workspace/DialogTexts.h"

namespace varnelo {
namespace {

TEST(DialogTexts, CreateTextsBeforeARun) {
  EXPECT_EQ(
      CreateCountsText(0),
      "Total Points:\n  Original: 0\n  Welded: -\n-------------------\nTIN:\n  Vertexes: -\n  Triangles: -\n"
      "-------------------\nGrid:\n  Rows: -\n  Columns: -\n  Total Points: -");
  // 14 characters for the first line with its break, 12 for the label and 2 digits make 28, so
  // 1234 is cut to 12.
  EXPECT_EQ(CreateCountsText(1234).substr(0, 28), "Total Points:\n  Original: 12");
  EXPECT_EQ(CreateExtentsText(),
            "Extents:\n  Lower Left\n    X: -\n    Y: -\n  Upper Right\n    X: -\n    Y: -\n");
}

TEST(DialogTexts, CreateTextsAfterARun) {
  Workspace ws;
  Vertex25D* a = ws.m_mesh.AddVertex(500000.125, 5000000.004, 1);
  Vertex25D* b = ws.m_mesh.AddVertex(500010.5, 5000000.004, 2);
  Vertex25D* c = ws.m_mesh.AddVertex(500010.5, 5000020.996, 3);
  ws.m_mesh.AddFace(a, b, c);
  ws.m_mesh.m_minX = 500000.125;
  ws.m_mesh.m_minY = 5000000.004;
  ws.m_mesh.m_maxX = 500010.5;
  ws.m_mesh.m_maxY = 5000020.996;
  for (int i = 0; i < 6; ++i) ws.m_gridPoints.push_back(std::make_unique<Point25D>(Point25D{0, 0, 0}));

  // The original count is the argument 7, as the workspace holds no input points; the six grid
  // points agree with 2 rows of 3 columns.
  EXPECT_EQ(
      CreateCountsText(7, ws, 2, 3),
      "Total Points:\n  Original: 7\n  Welded: 3\n-------------------\nTIN:\n  Vertexes: 3\n  Triangles: 1\n"
      "-------------------\nGrid:\n  Rows: 2\n  Columns: 3\n  Total Points: 6");
  EXPECT_EQ(CreateExtentsText(ws.m_mesh),
            "Extents:\n  Lower Left:\n    X: 500000.12\n    Y: 5000000.00\n  Upper Right:\n    X: 500010.50\n"
            "    Y: 5000021.00\n");
}

TEST(DialogTexts, GeneralizeTexts) {
  EXPECT_EQ(GeneralizeInfoText(3, 40),
            "Polylines: 3\n--------------------\nPoints in Polylines:\n  Original: 40\n  Generalized: -\n");
  EXPECT_EQ(GeneralizeInfoText(3, 40, 12),
            "Polylines: 3\n--------------------\nPoints in Polylines:\n  Original: 40\n  Generalized: 12\n");
}

TEST(DialogTexts, BreaklineTexts) {
  // The third number adds a "Failed" line only when it is not zero; the fourth appears in neither
  // text.
  EXPECT_EQ(BreaklineCountsText({12, 1, 0, 0.5}), "Breaklines:\n  Segments: 12\n  Crossings: 1");
  EXPECT_EQ(BreaklineCountsText({3, 0, 2, 0.5}), "Breaklines:\n  Segments: 3\n  Crossings: 0\n  Failed: 2");
  EXPECT_EQ(LayersWithoutPolylinesText({"kerb"}), "Breakline layers without polylines: kerb");
  EXPECT_EQ(LayersWithoutPolylinesText({"kerb", "Wall"}), "Breakline layers without polylines: kerb, Wall");

  PolylineList polylines;
  EXPECT_EQ(PolylineLayersText(polylines), "No polylines loaded.");
  for (const char* layer : {"Kerb", "Ditch", "Kerb"}) {
    polylines.push_back(std::make_unique<Polyline25D>(Polyline25D{{}, layer}));
  }
  // Kerb occurs on two polylines but is listed once, and the names keep the order in which they
  // first appear.
  EXPECT_EQ(PolylineLayersText(polylines), "Layers with polylines:\nKerb\nDitch");
  // A drawing with many layers lists the first ones and counts the rest.
  for (std::size_t i = 0; i < kShownLayerNames + 3; ++i) {
    polylines.push_back(std::make_unique<Polyline25D>(Polyline25D{{}, "L" + std::to_string(i)}));
  }
  // With Kerb and Ditch there are kShownLayerNames + 5 different layers. L17 is the twentieth name
  // and the last one shown, which leaves 5 to count.
  const std::string many = PolylineLayersText(polylines);
  EXPECT_NE(many.find("\nL17\n"), std::string::npos) << many;
  EXPECT_EQ(many.find("\nL18"), std::string::npos) << many;
  EXPECT_EQ(many.substr(many.rfind('\n') + 1), "... and 5 more");
}

TEST(DialogTexts, InputCounts) {
  Workspace ws;
  EXPECT_EQ(InputPointCount(ws), 0);
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{1, 2, 3}));
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{1, 2, 3}));
  for (int n : {3, 0, 5}) {
    auto p = std::make_unique<Polyline25D>();
    for (int i = 0; i < n; ++i) p->AppendVertex({double(i), 0, 0});
    ws.m_polylines.push_back(std::move(p));
  }
  // Two points and 3 + 0 + 5 polyline vertices make 10: equal points count separately, and an
  // empty polyline adds nothing.
  EXPECT_EQ(InputPointCount(ws), 10);
  EXPECT_EQ(PolylinePointCount(ws), 8);
}

}  // namespace
}  // namespace varnelo
