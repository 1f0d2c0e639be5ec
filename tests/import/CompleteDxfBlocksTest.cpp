// INSERT: blocks placed by insertion point, scale, rotation, OCS and MINSERT cells, nested
// blocks with the layer-0 rule, and the guards against blocks that never end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/import/CompleteDxfDrawing.h"

namespace varnelo::testing {
namespace {

Groups Point(const char* layer, const char* x, const char* y, const char* z) {
  return {{0, "POINT"}, {100, "AcDbEntity"}, {8, layer}, {100, "AcDbPoint"}, {10, x}, {20, y}, {30, z}};
}

// A tree: its base point (1, 1, 0) is where it stands; a point 5 above, a trunk line on its
// own layer and an outline on layer "0" that takes the layer of whatever places it.
const Groups kTree = Block(
    "TREE", "1", "1", "0",
    Point("0", "1", "1", "5") +
        Groups{{0, "LINE"}, {8, "Trunk"}, {10, "1"}, {20, "1"}, {30, "0"}, {11, "3"}, {21, "1"}, {31, "0"}} +
        Groups{{0, "LWPOLYLINE"},
               {100, "AcDbEntity"},
               {8, "0"},
               {100, "AcDbPolyline"},
               {90, "2"},
               {70, "0"},
               {10, "1"},
               {20, "1"},
               {10, "2"},
               {20, "2"}});
// A row: one tree on layer "0" at (10, 0), turned a quarter and scaled (2, 0.5, 4), and one
// plain on layer "Hedge" at (20, 0).
const Groups kRow = Block(
    "ROW", "0", "0", "0",
    Insert("0", "TREE", {{10, "10"}, {20, "0"}, {30, "0"}, {41, "2"}, {42, "0.5"}, {43, "4"}, {50, "90"}}) +
        Insert("Hedge", "TREE", {{10, "20"}, {20, "0"}, {30, "0"}}));

// The row placed twice: turned a quarter at (100, 200) on layer "Park", and as it is on "0".
TEST(CompleteDxfBlocks, NestedInsertsPlaceAndInheritLayers) {
  const Groups entities = Insert("Park", "ROW", {{10, "100"}, {20, "200"}, {30, "0"}, {50, "90"}}) +
                          Insert("0", "ROW", {{10, "0"}, {20, "0"}, {30, "0"}});
  // The row's trees in the row's coordinates: the first tree's point (0, 0, 5) from its base
  // is scaled to (0, 0, 20) and moved to (10, 0); its trunk (2, 0, 0) long becomes (4, 0, 0)
  // and turns to (0, 4, 0); its outline's (1, 1) becomes (2, 0.5) and turns to (-0.5, 2).
  // The row turned a quarter maps (x, y) to (-y, x) and moves by (100, 200).
  const std::vector<Vector3> points = {{100, 210, 20}, {100, 220, 5}, {10, 0, 20}, {20, 0, 5}};
  const std::vector<Line> polylines = {
      {"Trunk", false, {{100, 210, 0}, {96, 210, 0}}},   // first tree, turned twice
      {"Park", false, {{100, 210, 0}, {98, 209.5, 0}}},  // "0" in a tree on "0" in a row on "Park"
      {"Trunk", false, {{100, 220, 0}, {100, 222, 0}}},
      {"Hedge", false, {{100, 220, 0}, {99, 221, 0}}},  // the tree's own INSERT is on "Hedge"
      {"Trunk", false, {{10, 0, 0}, {10, 4, 0}}},
      {"0", false, {{10, 0, 0}, {9.5, 2, 0}}},  // "0" all the way out stays "0"
      {"Trunk", false, {{20, 0, 0}, {22, 0, 0}}},
      {"Hedge", false, {{20, 0, 0}, {21, 1, 0}}},
  };
  for (const bool markers : {true, false}) {
    SCOPED_TRACE(markers ? "R2000" : "R12");
    // The row is defined before the tree it inserts: blocks are looked up once all are read.
    const Loaded loaded = ReadText(Text(Drawing(entities, kRow + kTree), LineForm::kPlain, markers));
    ASSERT_TRUE(loaded.outcome.ok) << loaded.outcome.message;
    EXPECT_EQ(loaded.points, points);
    EXPECT_EQ(loaded.polylines, polylines);
    EXPECT_EQ(loaded.kinds, (Kinds{{"INSERT", 6}, {"POINT", 4}, {"LINE", 4}, {"LWPOLYLINE", 4}}));
    EXPECT_TRUE(loaded.warnings.empty());
  }
}

// One block "B" with a point at (11, 22, 33) and its base at (10, 20, 30): the point stands
// at (1, 2, 3) from the base.
TEST(CompleteDxfBlocks, InsertPlacement) {
  const Groups block = Block("B", "10", "20", "30", Point("0", "11", "22", "33"));
  const double c30 = std::cos(std::acos(-1.0) / 6);
  struct Case {
    const char* name;
    Groups inserts;
    std::vector<Vector3> points;
    std::vector<std::string> warnings = {};
  };
  const Case cases[] = {
      {"base point to the insertion point",
       Insert("L", "B", {{10, "100"}, {20, "200"}, {30, "300"}}),
       {{101, 202, 303}}},
      {"scale per axis", Insert("L", "B", {{41, "2"}, {42, "-3"}, {43, "0.5"}}), {{2, -6, 1.5}}},
      {"rotation of 30 degrees", Insert("L", "B", {{50, "30"}}), {{c30 * 1 - 0.5 * 2, 0.5 * 1 + c30 * 2, 3}}},
      {"rotation of -270 degrees is a quarter turn", Insert("L", "B", {{50, "-270"}}), {{-2, 1, 3}}},
      {"OCS: extrusion (0, 0, -1) mirrors the placed block",
       Insert("L", "B", {{10, "5"}, {20, "6"}, {30, "7"}, {210, "0"}, {220, "0"}, {230, "-1"}}),
       {{-6, 8, -10}}},
      {"MINSERT: columns and rows along the turned axes",
       Insert("L", "B", {{10, "1000"}, {50, "90"}, {70, "2"}, {71, "2"}, {44, "10"}, {45, "100"}}),
       {{998, 1, 3}, {998, 11, 3}, {898, 1, 3}, {898, 11, 3}}},
      {"paper space INSERT", Insert("L", "B", {{67, "1"}}), {}},
      {"a block the drawing does not define",
       Insert("L", "NONE", {}) + Insert("L", "B", {}),
       {{1, 2, 3}},
       {"INSERT of block \"NONE\", which the drawing does not define: passed over"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded loaded = ReadText(Text(Drawing(c.inserts, block)));
    ASSERT_TRUE(loaded.outcome.ok) << loaded.outcome.message;
    ASSERT_EQ(loaded.points.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      EXPECT_NEAR(loaded.points[i].x, c.points[i].x, 1e-12) << i;
      EXPECT_NEAR(loaded.points[i].y, c.points[i].y, 1e-12) << i;
      EXPECT_NEAR(loaded.points[i].z, c.points[i].z, 1e-12) << i;
    }
    EXPECT_EQ(loaded.warnings, c.warnings);
  }
}

// A block that inserts itself, directly or through another, is placed once and the INSERT
// that would close the circle is passed over; nesting deeper than the limit stops there.
TEST(CompleteDxfBlocks, BlocksThatNeverEndArePassedOver) {
  struct Case {
    const char* name;
    Groups blocks;
    int nesting;
    std::vector<Vector3> points;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"block inserting itself",
       Block("A", "0", "0", "0", Point("0", "1", "0", "0") + Insert("0", "A", {{10, "10"}})),
       64,
       {{1, 0, 0}},
       {"Block \"A\" inserts itself: that INSERT is passed over"}},
      {"two blocks inserting each other",
       Block("A", "0", "0", "0", Insert("0", "B", {{10, "10"}}) + Point("0", "1", "0", "0")) +
           Block("B", "0", "0", "0", Insert("0", "A", {{10, "10"}}) + Point("0", "2", "0", "0")),
       64,
       {{12, 0, 0}, {1, 0, 0}},
       {"Block \"A\" inserts itself: that INSERT is passed over"}},
      {"nesting beyond the limit",
       Block("A", "0", "0", "0", Point("0", "1", "0", "0") + Insert("0", "B", {{10, "10"}})) +
           Block("B", "0", "0", "0", Point("0", "1", "0", "0") + Insert("0", "C", {{10, "10"}})) +
           Block("C", "0", "0", "0", Point("0", "1", "0", "0")),
       2,
       {{1, 0, 0}, {11, 0, 0}},
       {"INSERTs nested deeper than 2 blocks are passed over"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementLimits limits;
    limits.nesting = c.nesting;
    const Loaded loaded = ReadText(Text(Drawing(Insert("0", "A", {}), c.blocks)), limits);
    ASSERT_TRUE(loaded.outcome.ok) << loaded.outcome.message;
    EXPECT_EQ(loaded.points, c.points);
    EXPECT_EQ(loaded.warnings, c.warnings);
  }
}

// Sixteen blocks, each inserting the one before twice, place 65536 points: beyond a limit
// the read stops with a message and leaves what it was given as it was.
TEST(CompleteDxfBlocks, PlacingBeyondTheLimitFails) {
  Groups blocks = Block("B0", "0", "0", "0", Point("0", "1", "2", "3"));
  for (int i = 1; i <= 16; ++i) {
    const std::string name = "B" + std::to_string(i);
    const std::string inner = "B" + std::to_string(i - 1);
    blocks = blocks + Block(name.c_str(), "0", "0", "0",
                            Insert("0", inner.c_str(), {}) + Insert("0", inner.c_str(), {}));
  }
  PlacementLimits limits;
  limits.placedVertices = 1000;
  ScratchFolder folder;
  const std::string path = folder.Write("doubling.dxf", Text(Drawing(Insert("0", "B16", {}), blocks)));
  ImportedData data;
  data.points.push_back(std::make_unique<Point25D>(Point25D{7, 7, 7}));
  const ImportOutcome outcome = ReadCompleteDxf(path, data, {}, limits);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.message, "The drawing's blocks place more than 1000 vertices: too many to load");
  ASSERT_EQ(data.points.size(), 1u);
  EXPECT_EQ(data.points[0]->x, 7);

  limits.placedVertices = 1u << 18;
  ImportedData all;
  ASSERT_TRUE(ReadCompleteDxf(path, all, {}, limits).ok);
  EXPECT_EQ(all.points.size(), std::size_t{1} << 16);
}

}  // namespace
}  // namespace varnelo::testing
