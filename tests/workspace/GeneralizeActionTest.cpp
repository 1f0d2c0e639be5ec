/*
 * Runs the generalization on small hand-made polylines and checks the dialog fields that control
 * it. RunGeneralize takes the tolerance and the layer rule from the workspace, shortens the
 * polylines in place and returns the vertex counts before and after. ReadGeneralizeParameters
 * stores the fields in the workspace, so it has to come before the run that should use them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "workspace/DialogTexts.h"
#include "workspace/GeneralizeAction.h"

namespace varnelo {
namespace {

// Five collinear points: the generalization keeps the two ends.
void AddStraightPolyline(Workspace& ws, const char* layer) {
  auto p = std::make_unique<Polyline25D>();
  for (int i = 0; i < 5; ++i) p->AppendVertex({double(i), 0.0, 1.0});
  p->m_layer = layer;
  ws.m_polylines.push_back(std::move(p));
}

TEST(GeneralizeAction, NoPolylines) {
  Workspace ws;
  const GeneralizeCounts c = RunGeneralize(ws);
  EXPECT_EQ(GeneralizeInfoText(c),
            "Polylines: 0\n--------------------\nPoints in Polylines:\n  Original: 0\n  Generalized: 0\n");
}

TEST(GeneralizeAction, LayerRule) {
  // The layer name must match exactly, case included. With the rule on, one polyline keeps its 5
  // vertices and three shrink to 2, giving 5 + 2 + 2 + 2 = 11; with it off, 4 x 2 = 8. A skipped
  // polyline still counts in both totals.
  const struct {
    const char* name;
    bool skipOriginal;
    const char* layers[4];
    std::size_t expected[4];
    const char* text;
  } rows[] = {
      {"SkipsExactlyOriginal",
       true,
       {"ORIGINAL", "original", "ORIGINAL2", ""},
       {5, 2, 2, 2},
       "Polylines: 4\n--------------------\nPoints in Polylines:\n  Original: 20\n  Generalized: 11\n"},
      {"ClearedBoxGeneralizesEverything",
       false,
       {"ORIGINAL", "original", "ORIGINAL2", ""},
       {2, 2, 2, 2},
       "Polylines: 4\n--------------------\nPoints in Polylines:\n  Original: 20\n  Generalized: 8\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Workspace ws;
    ws.m_skipOriginalLayer = r.skipOriginal;
    for (const char* layer : r.layers) AddStraightPolyline(ws, layer);
    const GeneralizeCounts c = RunGeneralize(ws);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ws.m_polylines[i]->m_vertices.size(), r.expected[i]) << r.layers[i];
    EXPECT_EQ(GeneralizeInfoText(c), r.text);
  }
}

TEST(GeneralizeAction, SecondRunStartsFromTheFirstResult) {
  Workspace ws;
  AddStraightPolyline(ws, "A");
  auto bent = std::make_unique<Polyline25D>();
  bent->m_vertices = {{0, 0, 0}, {1, 0.01, 0}, {2, 1, 0}, {3, 1.01, 0}, {4, 2, 0}};
  ws.m_polylines.push_back(std::move(bent));
  const GeneralizeCounts first = RunGeneralize(ws);
  const GeneralizeCounts second = RunGeneralize(ws);
  EXPECT_EQ(first.original, 10);
  EXPECT_LT(first.generalized, first.original);
  // The removed vertices are gone from the workspace, so a second run cannot start from the
  // original 10.
  EXPECT_EQ(second.original, first.generalized);
}

TEST(GeneralizeAction, UsesTheWorkspaceTolerance) {
  Workspace ws;
  auto p = std::make_unique<Polyline25D>();
  // The middle vertex lies 0.3 off the line between the ends: the default tolerance of 0.05 keeps
  // it, 0.5 drops it.
  p->m_vertices = {{0, 0, 0}, {1, 0.3, 0}, {2, 0, 0}};
  ws.m_polylines.push_back(std::move(p));
  RunGeneralize(ws);
  EXPECT_EQ(ws.m_polylines[0]->m_vertices.size(), 3u);
  ws.m_generalizeTolerance = 0.5;
  RunGeneralize(ws);
  EXPECT_EQ(ws.m_polylines[0]->m_vertices.size(), 2u);
}

TEST(GeneralizeParameters, ShowAndRead) {
  Workspace ws;
  GeneralizeFields f = ShowGeneralizeParameters(ws);
  EXPECT_TRUE(f.skipOriginalLayer);
  EXPECT_EQ(f.tolerance, "0.05");

  std::string message;
  f.tolerance = "0.05abc";
  f.skipOriginalLayer = false;
  EXPECT_TRUE(ReadGeneralizeParameters(ws, f, message));
  EXPECT_EQ(ws.m_generalizeTolerance, 0.05);
  EXPECT_FALSE(ws.m_skipOriginalLayer);

  // A value other than the default, so that the loop can tell a kept tolerance from a reset one.
  f.tolerance = "0.2";
  ASSERT_TRUE(ReadGeneralizeParameters(ws, f, message));
  for (const char* text : {"0", "-1", "x", "", "0,3"}) {
    SCOPED_TRACE(text);
    f.tolerance = text;
    f.skipOriginalLayer = true;
    // Cleared before each call to show that the layer flag is stored even when the tolerance is
    // refused.
    ws.m_skipOriginalLayer = false;
    EXPECT_FALSE(ReadGeneralizeParameters(ws, f, message));
    EXPECT_EQ(message, "Generalize tolerance has to be greater than zero!");
    EXPECT_TRUE(ws.m_skipOriginalLayer);
    EXPECT_EQ(ws.m_generalizeTolerance, 0.2);
    EXPECT_EQ(ShowGeneralizeParameters(ws).tolerance, "0.2");
  }
}

}  // namespace
}  // namespace varnelo
