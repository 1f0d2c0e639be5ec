#include <gtest/gtest.h>

#include <array>

#include "geometry/Mesh25D.h"
#include "processing/LocationNode.h"
#include "processing/TinBuilder.h"

namespace varnelo {
namespace {

// Extents (0, 0)-(10, 8) give the enclosing triangle (20, 4), (5, 19), (-10, -11).
struct Hierarchy : ::testing::Test {
  Mesh25D mesh;
  void SetUp() override {
    mesh.m_minX = 0;
    mesh.m_minY = 0;
    mesh.m_maxX = 10;
    mesh.m_maxY = 8;
  }
  struct Found {
    bool ok = false;
    Face25D* face = nullptr;
    bool inside = false;
  };
  static Found Locate(const TinBuilder& builder, double x, double y) {
    Found f;
    f.ok = builder.Hierarchy().Locate(x, y, f.face, f.inside);
    return f;
  }
};

TEST_F(Hierarchy, RootAloneIsALeaf) {
  TinBuilder builder(mesh);
  const Found in = Locate(builder, 5, 4);
  ASSERT_TRUE(in.ok);
  EXPECT_EQ(in.face, &builder.Root());
  EXPECT_TRUE(in.inside);

  const Found side = Locate(builder, 12.5, 11.5);  // midway between (20, 4) and (5, 19)
  ASSERT_TRUE(side.ok);
  EXPECT_FALSE(side.inside);
  const Found corner = Locate(builder, 5, 19);
  ASSERT_TRUE(corner.ok);
  EXPECT_FALSE(corner.inside);

  Found out = Locate(builder, 100, 100);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.face, nullptr);  // outputs untouched
}

TEST_F(Hierarchy, SplitFaceGivesThreeChildrenAndTheVertexIsInTheFirst) {
  TinBuilder builder(mesh);
  const std::array<Vertex25D*, 3> rootCorners = builder.Root().m_v;  // the root face is released
  Vertex25D* p = mesh.NewVertex(5, 4, 1);
  ASSERT_TRUE(builder.Insert(p));
  const LocationHierarchy& history = builder.Hierarchy();
  const LocationNode& root = history.NodeAt(0);
  ASSERT_EQ(root.ChildCount(), 3u);
  EXPECT_EQ(root.m_firstChild, 1);
  EXPECT_EQ(history.FaceCount(), 4u);
  // Each child is two root corners and the split vertex, in the child's own corner order.
  for (std::int32_t i = 0; i < 3; ++i) {
    const Face25D& child = history.LeafFace(1 + i);
    EXPECT_EQ(child.m_index, 1 + i);
    for (std::uint32_t k = 0; k < 3; ++k) {
      const std::uint32_t code = root.CornerCode(static_cast<std::uint32_t>(i), k);
      const Vertex25D* expected = code == LocationNode::kFromSplit ? p : rootCorners[code];
      EXPECT_EQ(child.m_v[k], expected);
    }
  }

  const Found at = Locate(builder, 5, 4);
  ASSERT_TRUE(at.ok);
  EXPECT_EQ(at.face, &history.LeafFace(1));
  EXPECT_FALSE(at.inside);

  // On the side P-B shared by the first child (A, B, P) and the second (B, C, P).
  const Vertex25D& b = *rootCorners[1];
  const Found shared = Locate(builder, (p->x + b.x) / 2, (p->y + b.y) / 2);
  ASSERT_TRUE(shared.ok);
  EXPECT_EQ(shared.face, &history.LeafFace(1));

  EXPECT_FALSE(Locate(builder, -50, 4).ok);
  EXPECT_FALSE(Locate(builder, 5, 1e6).ok);
}

// A child that takes the point on its boundary but leads to no leaf that holds it makes
// the walk go back and try the next sibling.
TEST_F(Hierarchy, BacktracksToTheNextSibling) {
  TinBuilder builder(mesh);
  Face25D& root = builder.Root();
  Vertex25D* a = root.m_v[0];
  Vertex25D* b = root.m_v[1];
  Vertex25D* c = root.m_v[2];
  // Hand-made history: the root's first child covers the whole root but its only child is
  // a sliver that misses the query point; the second child is the root's shape again.
  Vertex25D* m = mesh.AddVertex(5, 4, 0);
  LocationHierarchy& history = builder.Hierarchy();
  Face25D* first = history.AddFace(a, b, c);
  Face25D* second = history.AddFace(a, b, c);
  Face25D* sliver = history.AddFace(a, b, m);
  history.AddChild(root, *first, nullptr);
  history.AddChild(root, *second, nullptr);
  history.AddChild(*first, *sliver, m);

  const Found found = Locate(builder, 0, 0);  // inside the root, outside the sliver (A, B, m)
  ASSERT_TRUE(found.ok);
  EXPECT_EQ(found.face, second);
  EXPECT_TRUE(found.inside);

  const Found inSliver = Locate(builder, 12, 4.5);
  ASSERT_TRUE(inSliver.ok);
  EXPECT_EQ(inSliver.face, sliver);
}

}  // namespace
}  // namespace varnelo
