#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <vector>

#include "geometry/Mesh25D.h"
#include "processing/LocationHierarchy.h"
#include "processing/LocationNode.h"
#include "processing/TinBuilder.h"
#include "tests/processing/TinTestSupport.h"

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
  static std::optional<Location> Locate(const TinBuilder& builder, double x, double y) {
    return builder.Hierarchy().Locate(x, y);
  }
};

TEST_F(Hierarchy, RootAloneIsALeaf) {
  TinBuilder builder(mesh);
  const std::optional<Location> in = Locate(builder, 5, 4);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->face, &builder.Root());
  EXPECT_TRUE(in->inside);

  const std::optional<Location> side = Locate(builder, 12.5, 11.5);  // midway between (20, 4) and (5, 19)
  ASSERT_TRUE(side);
  EXPECT_EQ(side->face, &builder.Root());
  EXPECT_FALSE(side->inside);
  const std::optional<Location> corner = Locate(builder, 5, 19);
  ASSERT_TRUE(corner);
  EXPECT_FALSE(corner->inside);

  EXPECT_FALSE(Locate(builder, 100, 100));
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

  const std::optional<Location> at = Locate(builder, 5, 4);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->face, &history.LeafFace(1));
  EXPECT_FALSE(at->inside);

  // On the side P-B shared by the first child (A, B, P) and the second (B, C, P).
  const Vertex25D& b = *rootCorners[1];
  const std::optional<Location> shared = Locate(builder, (p->x + b.x) / 2, (p->y + b.y) / 2);
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->face, &history.LeafFace(1));

  EXPECT_FALSE(Locate(builder, -50, 4));
  EXPECT_FALSE(Locate(builder, 5, 1e6));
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
  history.Publish();

  const std::optional<Location> found =
      Locate(builder, 0, 0);  // inside the root, outside the sliver (A, B, m)
  ASSERT_TRUE(found);
  EXPECT_EQ(found->face, second);
  EXPECT_TRUE(found->inside);

  const std::optional<Location> inSliver = Locate(builder, 12, 4.5);
  ASSERT_TRUE(inSliver);
  EXPECT_EQ(inSliver->face, sliver);

  // A search started near the last one goes back up through the kept path the same way:
  // from the sliver to the root's second child, then out of the root and back in.
  LocationSearch search;
  const struct {
    double x, y;
    Face25D* face;  // nullptr: not found
  } sequence[] = {{12, 4.5, sliver}, {0, 0, second}, {12, 4.5, sliver}, {100, 100, nullptr}, {0, 0, second}};
  for (const auto& step : sequence) {
    SCOPED_TRACE(::testing::Message() << step.x << ", " << step.y);
    search.StartNear(history, step.x, step.y);
    const std::optional<Location> at = search.Finish(history);
    EXPECT_EQ(at.has_value(), step.face != nullptr);
    EXPECT_EQ(at ? at->face : nullptr, step.face);
  }
}

// A search started near the last one ends where a search from the root ends, whatever the
// distance between the two points: along grid rows over and beyond the data (through
// vertices, along sides, outside the enclosing triangle) and in random jumps, over
// histories with duplicate points and many ties.
TEST(LocationSearch, StartedNearTheLastOneEndsAsFromTheRoot) {
  std::vector<testing::InputVertex> duplicates = testing::RandomPoints(300, 11, 0, 0, 20);
  const std::vector<testing::InputVertex> lattice = testing::Lattice(9, 7, 2.5, 0, 0);
  duplicates.insert(duplicates.end(), lattice.begin(), lattice.end());
  duplicates.insert(duplicates.end(), lattice.begin(), lattice.end());
  const struct {
    const char* name;
    std::vector<testing::InputVertex> vertices;
  } inputs[] = {{"random survey points", testing::RandomPoints(2000, 5, 500000, 5000000, 1000)},
                {"lattice", testing::Lattice(21, 13, 1.0, 0, 0)},
                {"duplicates and lattice", duplicates}};
  for (const auto& in : inputs) {
    SCOPED_TRACE(in.name);
    Mesh25D mesh;
    testing::LoadVertices(mesh, in.vertices);
    std::vector<Vertex25D*> vertices;
    vertices.swap(mesh.m_vertices);
    TinBuilder builder(mesh);
    for (Vertex25D* v : vertices) builder.Insert(v);
    const LocationHierarchy& history = builder.Hierarchy();

    // Rows at half the lattice spacing from a quarter beyond the extents on each side, then
    // random points over four times the extents.
    const double width = mesh.m_maxX - mesh.m_minX, height = mesh.m_maxY - mesh.m_minY;
    std::vector<PlanarPoint> queries;
    for (double y = mesh.m_minY - height; y <= mesh.m_maxY + height; y += height / 24) {
      for (double x = mesh.m_minX - width; x <= mesh.m_maxX + width; x += width / 40)
        queries.push_back({x, y});
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(-1.5, 2.5);
    for (int i = 0; i < 2000; ++i)
      queries.push_back({mesh.m_minX + width * unit(rng), mesh.m_minY + height * unit(rng)});
    for (const Vertex25D* v : vertices) queries.push_back({v->x, v->y});

    LocationSearch search;
    std::size_t found = 0, onBoundary = 0;
    for (const PlanarPoint& q : queries) {
      const std::optional<Location> expected = history.Locate(q.x, q.y);
      search.StartNear(history, q.x, q.y);
      const std::optional<Location> at = search.Finish(history);
      ASSERT_EQ(at.has_value(), expected.has_value()) << q.x << ", " << q.y;
      if (!expected) continue;
      ASSERT_EQ(at->face, expected->face) << q.x << ", " << q.y;
      ASSERT_EQ(at->inside, expected->inside) << q.x << ", " << q.y;
      ++found;
      onBoundary += !expected->inside;
    }
    // The queries reach both outcomes, and points on sides and corners.
    EXPECT_GT(found, queries.size() / 4);
    EXPECT_LT(found, queries.size());
    EXPECT_GT(onBoundary, 0u);
  }
}

}  // namespace
}  // namespace varnelo
