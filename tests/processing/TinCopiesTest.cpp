// Copies of one position with welding off, as survey stations shot many times give them:
// every copy a vertex, the faces with area those of the distinct positions' TIN covering
// their convex hull, flat faces only where a copy shares a position with another corner,
// breaklines through repeated positions held, and the grid inside the hull on the faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/Orientation.h"
#include "processing/Tin.h"
#include "tests/processing/TinTestSupport.h"

namespace varnelo {
namespace {

using testing::InputVertex;
using Position = std::pair<double, double>;
using Triple = std::array<Position, 3>;

// Each position once, the first point there kept.
std::vector<InputVertex> DistinctPositions(const std::vector<InputVertex>& points) {
  std::set<Position> seen;
  std::vector<InputVertex> out;
  for (const InputVertex& p : points) {
    if (seen.insert({p.x, p.y}).second) out.push_back(p);
  }
  return out;
}

double TwiceArea(const Vertex25D& a, const Vertex25D& b, const Vertex25D& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double HullArea(const std::vector<InputVertex>& distinct) {
  if (distinct.size() < 3) return 0.0;
  const std::vector<PlanarPoint> hull = testing::HullCorners(distinct);
  double twice = 0.0;
  for (std::size_t i = 1; i + 1 < hull.size(); ++i) {
    twice += (hull[i].x - hull[0].x) * (hull[i + 1].y - hull[0].y) -
             (hull[i].y - hull[0].y) * (hull[i + 1].x - hull[0].x);
  }
  return 0.5 * twice;
}

// The faces with area by their corners' positions, each rotated to start at its least.
std::set<Triple> FacesWithArea(const Mesh25D& mesh) {
  std::set<Triple> out;
  for (const Face25D* f : mesh.m_faces) {
    if (Orientation(*f->m_v[0], *f->m_v[1], *f->m_v[2]) == 0) continue;
    Triple t{};
    for (std::size_t k = 0; k < 3; ++k) t[k] = {f->m_v[k]->x, f->m_v[k]->y};
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    out.insert(t);
  }
  return out;
}

void Build(Mesh25D& mesh, const std::vector<InputVertex>& points, std::uint32_t seed,
           GridResults* grid = nullptr, double resolution = 1.0) {
  testing::LoadVertices(mesh, points);
  GridRequest request;
  request.createGrid = grid != nullptr;
  request.resolution = resolution;
  request.substituteZeroZ = false;
  GridResults unused;
  NullProgressReporter progress;
  CreateTin(mesh, request, grid != nullptr ? *grid : unused, progress, seed);
}

// `copies` copies of each position, each copy with its own height, in the order a receiver
// logging the stations one after the other writes them.
std::vector<InputVertex> Repeated(const std::vector<InputVertex>& positions, int copies) {
  std::vector<InputVertex> out;
  for (const InputVertex& p : positions) {
    for (int k = 0; k < copies; ++k) out.push_back({p.x, p.y, p.z + k % 50});
  }
  return out;
}

std::vector<InputVertex> WithCopiesOf(std::vector<InputVertex> points, std::size_t which, int copies) {
  const InputVertex p = points[which];
  for (int k = 0; k < copies; ++k) points.push_back({p.x, p.y, p.z + 1 + k});
  return points;
}

// Distinct small-integer positions in [0, side)².
std::vector<InputVertex> IntegerPositions(std::size_t count, int side, std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::set<Position> taken;
  std::vector<InputVertex> out;
  while (out.size() < count) {
    const double x = static_cast<double>(engine() % static_cast<unsigned>(side));
    const double y = static_cast<double>(engine() % static_cast<unsigned>(side));
    if (taken.insert({x, y}).second) out.push_back({x, y, static_cast<double>(out.size())});
  }
  return out;
}

std::vector<InputVertex> Join(std::vector<InputVertex> a, const std::vector<InputVertex>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The leftmost of the random points: a corner of their hull.
std::size_t Leftmost(const std::vector<InputVertex>& points) {
  return static_cast<std::size_t>(
      std::min_element(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.x < b.x; }) -
      points.begin());
}

struct CopiesCase {
  const char* name;
  std::vector<InputVertex> points;
  std::vector<std::uint32_t> seeds;
  // No four positions on one circle: the faces with area are exactly those of the build of
  // the distinct positions alone.
  bool unique;
};

TEST(TinCopies, EveryCopyKeptAndTheHullOfThePositionsCovered) {
  const std::vector<std::uint32_t> tenSeeds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::vector<InputVertex> random = testing::RandomPoints(200, 4, 500000, 5000000, 100);
  const std::vector<InputVertex> lost =
      Join(Repeated({{-20, 0, 0}}, 17), {{0, 30, 1}, {88, 0, 2}, {0, -30, 3}});
  const CopiesCase cases[] = {
      // (88, 0) lies on the line through (-20, 0) and an enclosing corner.
      {"17 copies beside three points", lost, tenSeeds, true},
      {"an inner point of 200 repeated 17 times at survey offsets",
       WithCopiesOf(random, 0, 17),
       {1, 2, 3},
       true},
      {"a hull corner of 200 repeated 5 times", WithCopiesOf(random, Leftmost(random), 5), {1, 2, 3}, true},
      {"a hull corner of 200 repeated 40 times", WithCopiesOf(random, Leftmost(random), 40), {1, 2, 3}, true},
      {"20 positions x 150 copies at small integer coordinates",
       Repeated(IntegerPositions(20, 40, 3), 150),
       {1, 2, 3},
       false},
      {"100 positions x 30 copies at survey offsets",
       Repeated(testing::RandomPoints(100, 8, 500000, 5000000, 1000), 30),
       {2, 5},
       true},
      {"lattice, every point three times",
       Repeated(testing::Lattice(6, 5, 1.0, 500000, 5000000), 3),
       {1, 2, 3},
       false},
      {"copies at the corners of square extents (on the enclosing triangle)",
       Join(testing::Lattice(3, 3, 100.125, 500000.375, 5000000.25),
            Repeated({{500200.625, 5000000.25, 7}, {500000.375, 5000200.5, 8}}, 4)),
       {1, 2, 3, 4},
       false},
      {"every point at one place", Repeated({{3, 4, 5}}, 12), {1, 2}, false},
      {"collinear positions", Repeated({{0, 0, 1}, {1, 1, 1}, {3, 3, 1}}, 5), {1, 2}, false},
  };
  for (const CopiesCase& c : cases) {
    const std::vector<InputVertex> distinct = DistinctPositions(c.points);
    const double hullArea = HullArea(distinct);
    // A triangulation of the positions' hull: 2n - 2 - h faces, none without area.
    const std::size_t expectedWithArea =
        hullArea > 0
            ? 2 * distinct.size() - 2 - testing::BoundaryCount(distinct, testing::HullCorners(distinct))
            : 0;
    for (const std::uint32_t seed : c.seeds) {
      SCOPED_TRACE(::testing::Message() << c.name << ", seed " << seed);
      Mesh25D mesh;
      Build(mesh, c.points, seed);
      // Every copy is a vertex, with its own height.
      std::multiset<std::tuple<double, double, double>> in, out;
      for (const InputVertex& p : c.points) in.insert({p.x, p.y, p.z});
      for (const Vertex25D* v : mesh.m_vertices) out.insert({v->x, v->y, v->z});
      EXPECT_EQ(out, in);
      // Sound, and flat only where two corners share a position.
      EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::AllowFlat), "");
      double twice = 0.0;
      for (const Face25D* f : mesh.m_faces) twice += TwiceArea(*f->m_v[0], *f->m_v[1], *f->m_v[2]);
      EXPECT_NEAR(0.5 * twice, hullArea, 1e-9 * hullArea);
      const std::set<Triple> withArea = FacesWithArea(mesh);
      EXPECT_EQ(withArea.size(), expectedWithArea);
      if (c.unique) {
        Mesh25D alone;
        Build(alone, distinct, seed);
        EXPECT_EQ(withArea, FacesWithArea(alone));
      }
    }
  }
}

// The copies are joined last, but the grid samples the history: a node inside the hull
// takes the height of a face with area, also on the lines through a repeated position,
// where a flat face's weights are 0/0 and would hold it.
TEST(TinCopies, GridInsideTheHullFollowsTheFacesWithArea) {
  std::vector<InputVertex> lattice = testing::Lattice(7, 6, 2.0, 0, 0);
  for (InputVertex& p : lattice) p.z = 10 + 0.5 * p.x + 0.25 * p.y;
  std::vector<InputVertex> points;
  for (const InputVertex& p : lattice) {
    for (int k = 0; k < 4; ++k) points.push_back(p);  // on one plane: every copy's height fits
  }
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Mesh25D mesh;
    GridResults grid;
    Build(mesh, points, seed, &grid, 0.5);
    ASSERT_EQ(mesh.m_vertices.size(), points.size());
    // The grid spans the extents: every node lies in the hull.
    EXPECT_GE(grid.points.size(), 24u * 20u);
    for (const auto& node : grid.points)
      EXPECT_NEAR(node->z, 10 + 0.5 * node->x + 0.25 * node->y, 1e-9) << node->x << " " << node->y;
  }
}

}  // namespace
}  // namespace varnelo
