// The TIN far from the origin: no vertex lost, every face counter-clockwise, the faces
// covering the convex hull of the vertices as their Delaunay triangulation, and the grid
// inside the hull interpolated from those faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "geometry/Orientation.h"
#include "processing/Tin.h"
#include "tests/processing/TinTestSupport.h"

namespace varnelo {
namespace {

using testing::BoundaryCount;
using testing::HullCorners;
using testing::InputVertex;
using testing::LoadVertices;

void Build(Mesh25D& mesh, std::uint32_t seed, PointList* grid = nullptr, double resolution = 2.0) {
  GridRequest request;
  request.createGrid = grid != nullptr;
  request.resolution = resolution;
  GridResults results;
  NullProgressReporter progress;
  CreateTin(mesh, request, results, progress, seed);
  if (grid != nullptr) *grid = std::move(results.points);
}

double Area(PlanarPoint a, PlanarPoint b, PlanarPoint c) {
  return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

struct SoundCase {
  const char* name;
  std::vector<InputVertex> points;
  std::vector<std::uint32_t> seeds;
};

// A triangulation of n points with h on the hull's boundary has 2n - 2 - h faces: a vertex
// lost, a face folded or missing along the hull changes the count or the area.
TEST(TinSoundness, EveryVertexKeptAndTheHullCovered) {
  const std::vector<std::uint32_t> tenSeeds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const SoundCase cases[] = {
      {"5 x 4 lattice at the origin", testing::Lattice(5, 4, 1.0, 0, 0), tenSeeds},
      {"5 x 4 lattice at survey offsets", testing::Lattice(5, 4, 1.0, 500000, 5000000), tenSeeds},
      {"31 x 17 lattice at survey offsets", testing::Lattice(31, 17, 2.5, 500000, 5000000), {1, 2, 3}},
      {"contour-like survey", testing::ContourLike(6000, 2000, 1, 500000, 5000000, 2000, 10), {1, 2, 3}},
      {"contour lines only", testing::ContourLike(4000, 0, 2, 500000, 5000000, 500, 10), {4, 5}},
      {"uniform random points at survey offsets",
       testing::RandomPoints(20000, 3, 500000, 5000000, 10000),
       {1, 2}},
      {"square extents at survey offsets (corners on the enclosing triangle)",
       testing::Lattice(3, 3, 100.125, 500000.375, 5000000.25),
       {1, 2, 3, 4}},
  };
  for (const SoundCase& c : cases) {
    const std::vector<PlanarPoint> hull = HullCorners(c.points);
    const std::size_t h = BoundaryCount(c.points, hull);
    double hullArea = 0;
    for (std::size_t i = 1; i + 1 < hull.size(); ++i) hullArea += Area(hull[0], hull[i], hull[i + 1]);
    for (std::uint32_t seed : c.seeds) {
      SCOPED_TRACE(::testing::Message() << c.name << " seed " << seed);
      Mesh25D mesh;
      LoadVertices(mesh, c.points);
      Build(mesh, seed);
      const std::size_t n = c.points.size();
      EXPECT_EQ(mesh.m_vertices.size(), n);
      EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::Strict), "");
      EXPECT_EQ(mesh.m_faces.size(), 2 * n - 2 - h);
      double area = 0;
      for (const Face25D* f : mesh.m_faces) {
        area +=
            Area({f->m_v[0]->x, f->m_v[0]->y}, {f->m_v[1]->x, f->m_v[1]->y}, {f->m_v[2]->x, f->m_v[2]->y});
      }
      EXPECT_NEAR(area, hullArea, 1e-9 * hullArea);
    }
  }
}

using testing::Big;
using testing::InCircle;
using testing::Turn;

// Small random sets: the faces are exactly the triangles whose circumcircle holds no other
// point (found by trying every triple), so they cover the hull, nothing else.
TEST(TinSoundness, SmallSetsGiveTheBruteForceDelaunayTriangulation) {
  struct Base {
    const char* name;
    double x, y;
  };
  for (const Base base : {Base{"origin", 0, 0}, Base{"survey offsets", 500000, 5000000}}) {
    for (const std::size_t size : {3u, 4u, 5u, 7u, 12u, 20u, 40u}) {
      for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(::testing::Message() << base.name << ", " << size << " points, seed " << seed);
        std::mt19937_64 engine(seed * 1000 + size);
        std::vector<std::array<Big, 2>> k;
        std::vector<InputVertex> points;
        std::set<std::pair<long, long>> taken;
        while (points.size() < size) {
          const long kx = static_cast<long>(engine() % (1u << 20)),
                     ky = static_cast<long>(engine() % (1u << 20));
          if (!taken.insert({kx, ky}).second) continue;
          k.push_back({kx, ky});
          points.push_back(
              {base.x + kx / 1024.0, base.y + ky / 1024.0, 1.0 * static_cast<double>(points.size())});
        }
        std::set<std::array<int, 3>> expected;
        bool tie = false;
        for (std::size_t i = 0; i < size; ++i) {
          for (std::size_t j = i + 1; j < size; ++j) {
            for (std::size_t m = j + 1; m < size; ++m) {
              const int turn = Turn(k[i], k[j], k[m]);
              if (turn == 0) continue;
              const std::size_t b = turn > 0 ? j : m, c = turn > 0 ? m : j;
              bool empty = true;
              for (std::size_t d = 0; d < size; ++d) {
                if (d == i || d == b || d == c) continue;
                const int in = InCircle(k[i], k[b], k[c], k[d]);
                tie = tie || in == 0;
                empty = empty && in < 0;
              }
              if (empty) expected.insert({static_cast<int>(i), static_cast<int>(j), static_cast<int>(m)});
            }
          }
        }
        ASSERT_FALSE(tie) << "four points on one circle: pick another seed";

        Mesh25D mesh;
        LoadVertices(mesh, points);
        Build(mesh, seed);
        ASSERT_EQ(mesh.m_vertices.size(), size);
        std::set<std::array<int, 3>> made;
        for (const Face25D* f : mesh.m_faces) {
          std::array<int, 3> corners{};
          for (std::size_t c = 0; c < 3; ++c)
            corners[c] = static_cast<int>(f->m_v[c]->z);  // z is the input index
          std::sort(corners.begin(), corners.end());
          made.insert(corners);
        }
        EXPECT_EQ(made, expected);
        EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::Strict), "");
      }
    }
  }
}

// Inside the convex hull every grid node takes the height of the final face that holds it;
// none falls toward the enclosing triangle's zero heights or is left unlocated.
TEST(TinSoundness, GridInsideTheHullFollowsTheFinalFaces) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::vector<InputVertex> points = testing::RandomPoints(800, seed, 500000, 5000000, 1000);
    for (InputVertex& p : points) p.z = 200 + 0.05 * (p.x - 500000) + 0.02 * (p.y - 5000000);
    Mesh25D mesh;
    LoadVertices(mesh, points);
    PointList grid;
    Build(mesh, seed, &grid, 12.5);
    const std::vector<PlanarPoint> hull = HullCorners(points);
    std::size_t inside = 0;
    for (const auto& node : grid) {
      const PlanarPoint q{node->x, node->y};
      bool inHull = true;
      for (std::size_t i = 0; i < hull.size(); ++i)
        inHull = inHull && Orientation(hull[i], hull[(i + 1) % hull.size()], q) >= 0;
      if (!inHull) continue;
      ++inside;
      const Face25D* holder = nullptr;
      for (const Face25D* f : mesh.m_faces) {
        const PlanarPoint a{f->m_v[0]->x, f->m_v[0]->y}, b{f->m_v[1]->x, f->m_v[1]->y},
            c{f->m_v[2]->x, f->m_v[2]->y};
        if (Orientation(a, b, q) >= 0 && Orientation(b, c, q) >= 0 && Orientation(c, a, q) >= 0) holder = f;
      }
      ASSERT_NE(holder, nullptr) << "node " << q.x << " " << q.y << " in no final face";
      // The points lie on one plane, so every face gives that plane's height.
      EXPECT_NEAR(node->z, 200 + 0.05 * (q.x - 500000) + 0.02 * (q.y - 5000000), 1e-6);
    }
    EXPECT_GT(inside, 5000u);
  }
}

}  // namespace
}  // namespace varnelo
