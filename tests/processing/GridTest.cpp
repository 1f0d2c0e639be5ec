#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Orientation.h"
#include "processing/Cleanup.h"
#include "processing/Grid.h"
#include "processing/TinBuilder.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/processing/TinTestSupport.h"

namespace varnelo {
namespace {

using testing::InputVertex;

// A TIN under construction (the hierarchy still exists) over the given vertices.
struct GridFixture : ::testing::Test {
  Mesh25D mesh;
  std::unique_ptr<TinBuilder> builder;
  PointList grid;
  std::int32_t rows = -1;
  std::int32_t columns = -1;
  testing::CancellingRecorder progress;
  std::optional<double> noData;

  void Build(const std::vector<InputVertex>& vertices) {
    testing::LoadVertices(mesh, vertices);
    std::vector<Vertex25D*> loaded = std::move(mesh.m_vertices);
    mesh.m_vertices.clear();
    builder = std::make_unique<TinBuilder>(mesh);
    for (Vertex25D* v : loaded) builder->Insert(v);
  }
  void Run(Vector3& ll, Vector3& ur, double resolution, bool substitute = true, bool invert = false) {
    GridRequest request;
    request.invertZ = invert;
    request.substituteZeroZ = substitute;
    request.resolution = resolution;
    request.lowerLeft = ll;
    request.upperRight = ur;
    request.noData = noData;
    GridResults results;
    results.points = std::move(grid);
    results.rows = rows;
    results.columns = columns;
    CreateGrid(mesh, builder->Hierarchy(), request, results, progress);
    grid = std::move(results.points);
    rows = results.rows;
    columns = results.columns;
    ll = results.lowerLeft;
    ur = results.upperRight;
  }
};

// The plane z = 2x + 3y + 1 over a square of four vertices.
const std::vector<InputVertex> kPlane = {{0, 0, 1}, {20, 0, 41}, {0, 20, 61}, {20, 20, 101}, {7, 9, 42}};

struct CountCase {
  const char* name;
  Vector3 ll, ur;
  double resolution;
  std::int32_t rows, columns;
  std::vector<double> xs, ys;  // the node coordinates along each axis
};

TEST_F(GridFixture, NodeCountsAndOrder) {
  Build(kPlane);
  std::vector<double> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back(i == 0 ? 0.0 : eleven.back() + 0.1);
  const CountCase cases[] = {
      {"extent 9, resolution 2: five nodes per row",
       {0, 0, 0},
       {9, 9, 0},
       2,
       4,
       4,
       {0, 2, 4, 6, 8},
       {0, 2, 4, 6, 8}},
      {"extent 1, resolution 0.1: eleven nodes per row", {0, 0, 0}, {1, 1, 0}, 0.1, 10, 10, eleven, eleven},
      {"extent 10, resolution 2", {0, 0, 0}, {10, 10, 0}, 2, 5, 5, {0, 2, 4, 6, 8}, {0, 2, 4, 6, 8}},
      {"row count 0 still makes one row", {0, 0, 0}, {3, 0.5, 0}, 2, 0, 1, {0, 2}, {0}},
      {"upper-right X not above: empty rows", {5, 0, 0}, {5, 3, 0}, 1, 3, 0, {}, {0, 1, 2}},
      {"upper-right Y not above: no rows", {0, 0, 0}, {1e-9, 0, 0}, 1, 0, 0, {}, {}},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    grid.clear();
    Vector3 ll = c.ll, ur = c.ur;
    Run(ll, ur, c.resolution);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(ll.x, c.ll.x);  // corners that differ stay as given
    EXPECT_EQ(ur.y, c.ur.y);
    ASSERT_EQ(grid.size(), c.xs.size() * c.ys.size());
    std::size_t i = 0;
    for (double y : c.ys) {
      for (double x : c.xs) {
        EXPECT_EQ(grid[i]->x, x);
        EXPECT_EQ(grid[i]->y, y);
        ++i;
      }
    }
  }
}

TEST_F(GridFixture, HeightsFollowTheFacePlanes) {
  Build(kPlane);
  Vector3 ll{0, 0, 0}, ur{20, 20, 0};
  Run(ll, ur, 2.5);
  ASSERT_EQ(grid.size(), 64u);
  for (const auto& p : grid) EXPECT_NEAR(p->z, 2 * p->x + 3 * p->y + 1, 1e-9) << p->x << " " << p->y;
}

TEST_F(GridFixture, EqualCornersAreReplacedByTheExtents) {
  struct Case {
    const char* name;
    Vector3 ll, ur;
  };
  const Case cases[] = {{"default corners", {0, 0, 0}, {0, 0, 0}},
                        {"nearly equal far from the origin", {1000, 2000, 0}, {1000.000001, 2000.000001, 0}}};
  Build(kPlane);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid.clear();
    Vector3 ll = c.ll, ur = c.ur;
    Run(ll, ur, 5);
    EXPECT_EQ(ll.x, 0);
    EXPECT_EQ(ll.y, 0);
    EXPECT_EQ(ur.x, 20);
    EXPECT_EQ(ur.y, 20);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(grid.size(), 16u);
  }
}

// Nodes beyond the enclosing triangle are not located and get 0 before substitution and
// inversion; a height of exactly 0 on the TIN is substituted alike.
TEST_F(GridFixture, OutsideNodesWithSubstitutionAndInversion) {
  struct Case {
    bool substitute, invert;
    double expected;
  };
  const Case cases[] = {{false, false, 0.0}, {true, false, 0.01}, {true, true, -0.01}, {false, true, -0.0}};
  Build({{0, 0, 0}, {10, 0, 0}, {0, 8, 0}, {10, 8, 0}});  // a flat TIN at height 0
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "substitute " << c.substitute << " invert " << c.invert);
    grid.clear();
    Vector3 ll{-1000, -1000, 0}, ur{1000, 1000, 0};
    Run(ll, ur, 500, c.substitute, c.invert);
    ASSERT_EQ(grid.size(), 16u);
    EXPECT_EQ(grid[0]->z, c.expected);  // (-1000, -1000): outside the enclosing triangle
    EXPECT_EQ(std::signbit(grid[0]->z), std::signbit(c.expected));
    grid.clear();
    Vector3 inLl{5, 5, 0}, inUr{6, 6, 0};
    Run(inLl, inUr, 2, c.substitute, c.invert);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0]->z, c.expected);  // on the TIN, height 0
  }
}

// Between the data and the enclosing triangle the faces reach the enclosing vertices at
// height 0, so the heights fall off toward 0.
TEST_F(GridFixture, NodesOutsideTheHullFallTowardZero) {
  Build({{0, 0, 100}, {10, 0, 100}, {0, 8, 100}, {10, 8, 100}, {5, 5, 100}});
  Vector3 ll{12, 5, 0}, ur{13, 6, 0};
  Run(ll, ur, 1);
  ASSERT_EQ(grid.size(), 1u);
  EXPECT_GT(grid[0]->z, 0.0);
  EXPECT_LT(grid[0]->z, 100.0);
}

// With a NODATA value, exactly the nodes outside the convex hull of the vertices take it,
// decided against the hull drawn by hand; a node on the outline (a corner, a side, a
// vertex in the middle of a straight side) is inside and keeps its height. Before and after
// the cleanup alike, and every other node is as without the option.
TEST_F(GridFixture, NoDataExactlyOutsideTheHull) {
  struct Case {
    const char* name;
    std::vector<InputVertex> vertices;
    std::vector<PlanarPoint> hull;  // counter-clockwise
    bool cleanedUp;
  };
  const std::vector<InputVertex> square = {{0, 0, 10},   {5, 0, 11},  {10, 0, 12},
                                           {10, 10, 13}, {0, 10, 14}, {4, 6, 20}};
  const std::vector<PlanarPoint> squareHull = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<InputVertex> diamond = {{0, 5, 10}, {5, 0, 11}, {10, 5, 12}, {5, 10, 13}, {5, 5, 30}};
  const std::vector<PlanarPoint> diamondHull = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
  const Case cases[] = {
      {"square with a vertex in its lower side", square, squareHull, false},
      {"the square after the cleanup", square, squareHull, true},
      {"diamond: nodes on slanted sides", diamond, diamondHull, false},
      {"the diamond after the cleanup", diamond, diamondHull, true},
  };
  constexpr double kNoData = -9999.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    builder.reset();
    mesh.Clear();
    Build(c.vertices);
    builder->CoverHull();
    if (c.cleanedUp) CleanupTin(mesh, builder->Hierarchy(), progress);
    PointList plain;
    for (const std::optional<double> value : {std::optional<double>(), std::optional<double>(kNoData)}) {
      noData = value;
      grid.clear();
      Vector3 ll{-5, -5, 0}, ur{15, 15, 0};
      Run(ll, ur, 2.5);
      if (!value) plain = std::move(grid);
    }
    ASSERT_EQ(grid.size(), 64u);
    ASSERT_EQ(plain.size(), grid.size());
    int onOutline = 0;
    for (std::size_t i = 0; i < grid.size(); ++i) {
      const Point25D& p = *grid[i];
      SCOPED_TRACE(::testing::Message() << p.x << " " << p.y);
      int lowest = 1;
      for (std::size_t k = 0; k < c.hull.size(); ++k) {
        const PlanarPoint a = c.hull[k];
        const PlanarPoint b = c.hull[(k + 1) % c.hull.size()];
        lowest = std::min(lowest, Orientation(a.x, a.y, b.x, b.y, p.x, p.y));
      }
      if (lowest == 0) ++onOutline;
      EXPECT_EQ(p.x, plain[i]->x);
      EXPECT_EQ(p.y, plain[i]->y);
      if (lowest < 0) {
        EXPECT_EQ(p.z, kNoData);
      } else {
        EXPECT_EQ(p.z, plain[i]->z);
        EXPECT_NE(p.z, kNoData);
      }
    }
    EXPECT_GE(onOutline, 8);  // the table does reach the outline
  }
}

TEST_F(GridFixture, ProgressSteps) {
  Build(kPlane);
  Vector3 ll{0, 0, 0}, ur{10, 10, 0};
  Run(ll, ur, 2);
  const std::vector<std::string> expected = {"status Creating Grid...",
                                             "range 0 100",
                                             "pos 0",
                                             "pos 20",
                                             "pump",
                                             "pos 40",
                                             "pump",
                                             "pos 60",
                                             "pump",
                                             "pos 80",
                                             "pump"};
  EXPECT_EQ(progress.calls, expected);
}

TEST(Grid, SizeFits) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  const struct {
    double width, height, resolution;
    bool fits;
  } cases[] = {
      {14141, 14141, 1, true},   // 14142 x 14142 nodes, below 200 million
      {14142, 14142, 1, false},  // 14143 x 14143, above
      {199999999, 0, 1, true},   // one row of 200 million
      {200000000, 0, 1, false},  // one more
      {1, 1e10, 1, false},       // the row count does not fit 32 bits
      {-5, 1e20, 1, false},      // no columns, yet rows beyond 32 bits
      {-5, -5, 1e-300, true},    // an empty extent makes no nodes
      {10, 10, 0, false},       {10, 10, -1, false}, {10, 10, nan, false},
      {nan, 10, 1, false},      {inf, 10, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " by " << c.resolution);
    EXPECT_EQ(GridSizeFits(c.width, c.height, c.resolution), c.fits);
  }
}

// The callers refuse such a grid; called anyway it makes no node rather than running out
// of memory, and the counts are clamped rather than overflowing.
TEST_F(GridFixture, TooLargeGridMakesNothing) {
  Build(kPlane);
  Vector3 ll{0, 0, 0}, ur{20, 20, 0};
  Run(ll, ur, 1e-12);
  EXPECT_TRUE(grid.empty());
  EXPECT_EQ(columns, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(rows, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(progress.calls, std::vector<std::string>{"status Creating Grid..."});
}

TEST(Grid, MeshWithoutFacesMakesNothing) {
  Mesh25D mesh;
  LocationHierarchy locator(mesh);
  GridResults grid;
  grid.rows = 7;
  grid.columns = 8;
  testing::CancellingRecorder progress;
  CreateGrid(mesh, locator, GridRequest{}, grid, progress);
  EXPECT_TRUE(grid.points.empty());
  EXPECT_EQ(grid.rows, 7);
  EXPECT_EQ(grid.columns, 8);
  EXPECT_EQ(progress.calls, std::vector<std::string>{"status Creating Grid..."});
}

}  // namespace
}  // namespace varnelo
