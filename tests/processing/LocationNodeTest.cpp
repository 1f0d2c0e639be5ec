#include <gtest/gtest.h>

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
    f.ok = builder.Locator().Locate(x, y, f.face, f.inside);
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
  Vertex25D* p = mesh.NewVertex(5, 4, 1);
  ASSERT_TRUE(builder.Insert(p));
  const LocationNode& root = builder.Root().m_node;
  ASSERT_EQ(root.m_childCount, 3);
  EXPECT_EQ(root.m_children[0], 1);
  EXPECT_EQ(root.m_children[1], 2);
  EXPECT_EQ(root.m_children[2], 3);

  const Found at = Locate(builder, 5, 4);
  ASSERT_TRUE(at.ok);
  EXPECT_EQ(at.face, mesh.m_faces[1]);
  EXPECT_FALSE(at.inside);

  // On the side P-B shared by the first child (A, B, P) and the second (B, C, P).
  const Vertex25D& b = *builder.Root().m_v[1];
  const Found shared = Locate(builder, (p->x + b.x) / 2, (p->y + b.y) / 2);
  ASSERT_TRUE(shared.ok);
  EXPECT_EQ(shared.face, mesh.m_faces[1]);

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
  Face25D* first = mesh.AddFace(a, b, c);
  Face25D* second = mesh.AddFace(a, b, c);
  Face25D* sliver = mesh.AddFace(a, b, m);
  root.m_node.AddChild(*first);
  root.m_node.AddChild(*second);
  first->m_node.AddChild(*sliver);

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
