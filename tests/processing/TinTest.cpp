#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <set>

#include "processing/Tin.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/processing/TinTestSupport.h"

namespace varnelo {
namespace {

using testing::BuildInOrder;
using testing::Corners;
using testing::FaceCorners;
using testing::InputVertex;
using testing::LoadVertices;
using testing::Orientation;
using testing::TopologyProblem;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void RunCreateTin(Mesh25D& mesh, std::uint32_t seed, ProgressReporter& progress) {
  GridResults grid;
  CreateTin(mesh, GridRequest{}, grid, progress, seed);
}

void RunCreateTin(Mesh25D& mesh, std::uint32_t seed) {
  NullProgressReporter progress;
  RunCreateTin(mesh, seed, progress);
}

// Every order of insertion of a few vertices: the counts that do not depend on it.
struct SmallCase {
  const char* name;
  std::vector<InputVertex> vertices;
  std::size_t vertexCount;
  std::size_t faceCount;
};

std::vector<std::vector<int>> AllOrders(std::size_t n) {
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::vector<std::vector<int>> all;
  do {
    all.push_back(order);
  } while (std::next_permutation(order.begin(), order.end()));
  return all;
}

TEST(CreateTin, SmallTriangulationsInEveryOrder) {
  const SmallCase cases[] = {
      {"one vertex: three zero-area faces, all removed", {{3, 4, 5}}, 1, 0},
      {"two vertices", {{0, 0, 1}, {4, 1, 2}}, 2, 0},
      {"collinear vertices", {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {5, 5, 1}}, 5, 0},
      {"single triangle", {{0, 0, 1}, {10, 0, 2}, {5, 8, 3}}, 3, 1},
      {"inner point joined to each corner", {{0, 0, 1}, {10, 0, 2}, {5, 8, 3}, {5, 3, 4}}, 4, 3},
      {"point on a side", {{0, 0, 1}, {10, 0, 2}, {5, 8, 3}, {5, 0, 4}}, 4, 2},
      {"co-circular rectangle", {{0, 0, 1}, {10, 0, 2}, {10, 6, 3}, {0, 6, 4}}, 4, 2},
  };
  for (const SmallCase& c : cases) {
    for (const std::vector<int>& order : AllOrders(c.vertices.size())) {
      SCOPED_TRACE(::testing::Message() << c.name << ", order starting " << order.front());
      Mesh25D mesh;
      LoadVertices(mesh, c.vertices);
      BuildInOrder(mesh, order);
      EXPECT_EQ(mesh.m_vertices.size(), c.vertexCount);
      EXPECT_EQ(mesh.m_faces.size(), c.faceCount);
      EXPECT_EQ(TopologyProblem(mesh, Orientation::Strict), "");
      // The vertex list is the insertion order.
      for (std::size_t i = 0; i < mesh.m_vertices.size() && i < order.size(); ++i) {
        EXPECT_EQ(mesh.m_vertices[i]->z, c.vertices[static_cast<std::size_t>(order[i])].z);
      }
    }
  }
}

TEST(CreateTin, NoVerticesLeavesAnEmptyMesh) {
  Mesh25D mesh;
  RunCreateTin(mesh, 5);
  EXPECT_TRUE(mesh.m_vertices.empty());
  EXPECT_TRUE(mesh.m_faces.empty());
}

TEST(CreateTin, TriangleWithInnerPointLastGivesThreeFacesAroundIt) {
  Mesh25D mesh;
  LoadVertices(mesh, {{0, 0, 1}, {10, 0, 2}, {5, 8, 3}, {5, 3, 4}});
  BuildInOrder(mesh, {0, 1, 2, 3});
  // The faces of the last split, in reverse order of their making.
  const std::vector<Corners> expected = {{2, 0, 3}, {1, 2, 3}, {0, 1, 3}};
  EXPECT_EQ(FaceCorners(mesh), expected);
}

TEST(CreateTin, PointOnASideSplitsBothFaces) {
  Mesh25D mesh;
  LoadVertices(mesh, {{0, 0, 1}, {10, 0, 2}, {5, 8, 3}, {5, 0, 4}});
  BuildInOrder(mesh, {0, 1, 2, 3});
  ASSERT_EQ(mesh.m_faces.size(), 2u);
  for (const Face25D* f : mesh.m_faces) {
    const bool hasP =
        std::any_of(f->m_v.begin(), f->m_v.end(), [](const Vertex25D* v) { return v->m_index == 3; });
    const bool hasTop =
        std::any_of(f->m_v.begin(), f->m_v.end(), [](const Vertex25D* v) { return v->m_index == 2; });
    EXPECT_TRUE(hasP && hasTop);
  }
}

// Co-circular points never flip: the diagonal is the one the insertion order made first.
TEST(CreateTin, CoCircularDiagonalDependsOnOrder) {
  std::set<std::pair<int, int>> diagonals;
  for (const std::vector<int>& order : AllOrders(4)) {
    Mesh25D mesh;
    LoadVertices(mesh, {{0, 0, 1}, {10, 0, 2}, {10, 6, 3}, {0, 6, 4}});
    BuildInOrder(mesh, order);
    ASSERT_EQ(mesh.m_faces.size(), 2u);
    // The diagonal joins the two corners that both faces have, named by their z.
    std::vector<double> shared;
    for (const Vertex25D* v : mesh.m_faces[0]->m_v) {
      for (const Vertex25D* w : mesh.m_faces[1]->m_v) {
        if (v == w) shared.push_back(v->z);
      }
    }
    ASSERT_EQ(shared.size(), 2u);
    diagonals.insert(
        {static_cast<int>(std::min(shared[0], shared[1])), static_cast<int>(std::max(shared[0], shared[1]))});
  }
  EXPECT_EQ(diagonals.size(), 2u);  // both diagonals occur
}

// Many lattice vertices fall on existing sides and go through the edge split; far from
// the origin the tolerant on-edge test accepts sides beside the point, which must not be
// split.
TEST(CreateTin, LatticeGivesTwoFacesPerCellForEverySeed) {
  for (const double offset : {0.0, 500000.0}) {
    for (std::uint32_t seed : {1u, 2u, 3u, 42u, 1000u, 65535u, 4000000000u}) {
      SCOPED_TRACE(::testing::Message() << "offset " << offset << " seed " << seed);
      Mesh25D mesh;
      LoadVertices(mesh, testing::Lattice(5, 4, 1.0, offset, 10 * offset));
      RunCreateTin(mesh, seed);
      EXPECT_EQ(mesh.m_vertices.size(), 20u);
      EXPECT_EQ(mesh.m_faces.size(), 24u);
      EXPECT_EQ(TopologyProblem(mesh, Orientation::Strict), "");
    }
  }
}

TEST(CreateTin, VertexNextToACornerButOnNoSideIsDropped) {
  Mesh25D mesh;
  LoadVertices(mesh, {{0, 0, 1}, {1, 0, 2}, {0, 0.8, 3}, {2e-9, 2e-9, 4}});
  BuildInOrder(mesh, {0, 1, 2, 3});
  EXPECT_EQ(mesh.m_vertices.size(), 3u);
  EXPECT_EQ(mesh.m_faces.size(), 1u);
  for (const Vertex25D* v : mesh.m_vertices) EXPECT_NE(v->z, 4.0);
}

TEST(CreateTin, DuplicateVertexIsKeptWithZeroAreaFaces) {
  for (const std::vector<int>& order : AllOrders(4)) {
    Mesh25D mesh;
    LoadVertices(mesh, {{0, 0, 1}, {10, 0, 2}, {5, 8, 3}, {5, 3, 4}, {5, 3, 5}});
    std::vector<int> five = order;
    five.push_back(4);  // the duplicate after its twin
    BuildInOrder(mesh, five);
    EXPECT_EQ(mesh.m_vertices.size(), 5u);
    EXPECT_EQ(TopologyProblem(mesh, Orientation::AllowFlat), "");
    const bool zeroArea = std::any_of(mesh.m_faces.begin(), mesh.m_faces.end(), [](const Face25D* f) {
      const Vertex25D &a = *f->m_v[0], &b = *f->m_v[1], &c = *f->m_v[2];
      return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) == 0.0;
    });
    EXPECT_TRUE(zeroArea);
  }
}

// A duplicate lies along the sides of its twin as faces of zero area; a later point on
// such a side splits the real faces on both sides and the flat one between them.
TEST(CreateTin, PointOnASideDoubledByADuplicateIsKept) {
  const std::vector<InputVertex> points = {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4},
                                           {5, 5, 5}, {5, 5, 6},  {2, 2, 7}};
  std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
  do {
    SCOPED_TRACE(::testing::Message() << "order " << order[0] << order[1] << order[2] << order[3] << order[4]
                                      << order[5] << order[6]);
    Mesh25D mesh;
    LoadVertices(mesh, points);
    BuildInOrder(mesh, order);
    ASSERT_EQ(mesh.m_vertices.size(), points.size());
    ASSERT_EQ(TopologyProblem(mesh, Orientation::AllowFlat), "");
  } while (std::next_permutation(order.begin(), order.end()));
}

// Exactly square extents put the corners (maxX, minY) and (minX, maxY) on sides of the
// enclosing triangle, which have no face beyond: such a vertex splits its face alone, and
// the square is still covered by two faces.
TEST(CreateTin, CornerOnTheEnclosingTriangleIsKept) {
  for (const std::vector<int>& order : AllOrders(4)) {
    SCOPED_TRACE(::testing::Message() << "order " << order[0] << order[1] << order[2] << order[3]);
    Mesh25D mesh;
    LoadVertices(mesh, {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {10, 10, 4}});
    BuildInOrder(mesh, order);
    EXPECT_EQ(mesh.m_vertices.size(), 4u);
    EXPECT_EQ(TopologyProblem(mesh, Orientation::Strict), "");
    EXPECT_EQ(mesh.m_faces.size(), 2u);
  }
  // With more data around the corners every vertex stays and the lattice closes up.
  for (std::uint32_t seed : {1u, 9u, 31u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Mesh25D mesh;
    LoadVertices(mesh, testing::Lattice(6, 6, 2.0, 0, 0));
    RunCreateTin(mesh, seed);
    EXPECT_EQ(mesh.m_vertices.size(), 36u);
    EXPECT_EQ(TopologyProblem(mesh, Orientation::Strict), "");
  }
}

TEST(CreateTin, NonFiniteCoordinatesAreNotInserted) {
  for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    Mesh25D mesh;
    LoadVertices(mesh,
                 {{0, 0, 1}, {kNaN, 1, 9}, {10, 0, 2}, {kInf, 2, 9}, {5, 8, 3}, {3, -kInf, 9}, {2, kNaN, 9}});
    RunCreateTin(mesh, seed);
    ASSERT_EQ(mesh.m_vertices.size(), 3u);
    for (const Vertex25D* v : mesh.m_vertices) EXPECT_NE(v->z, 9.0);
    EXPECT_EQ(mesh.m_faces.size(), 1u);
    EXPECT_EQ(TopologyProblem(mesh, Orientation::Strict), "");
  }
}

// The stages' texts in order, the bar set up before it moves and never moving back within a stage,
// the bar full at the end, and the messages pumped while the long stages run.
TEST(CreateTin, ReportsProgressInOrder) {
  Mesh25D mesh;
  LoadVertices(mesh, {{0, 0, 1}, {10, 0, 2}, {10, 6, 3}, {0, 6, 4}});
  testing::CancellingRecorder progress;
  GridRequest request;
  request.createGrid = true;
  GridResults grid;
  grid.rows = -1;
  grid.columns = -1;
  CreateTin(mesh, request, grid, progress, 7u);
  EXPECT_EQ(grid.points.size(), 15u);

  std::vector<std::string> texts;
  std::vector<int> pumpsByStage;
  int position = -1;
  bool ranged = false;
  for (const std::string& call : progress.calls) {
    SCOPED_TRACE(call);
    if (call.rfind("status ", 0) == 0) {
      texts.push_back(call.substr(7));
      pumpsByStage.push_back(0);
      position = -1;  // a stage may start its bar again
    } else if (call.rfind("range ", 0) == 0) {
      EXPECT_EQ(call, "range 0 100");
      ranged = true;
      position = -1;
    } else if (call.rfind("pos ", 0) == 0) {
      ASSERT_TRUE(ranged) << "a position before any range";
      const int now = std::stoi(call.substr(4));
      EXPECT_GE(now, std::max(position, 0));
      EXPECT_LE(now, 100);
      position = now;
    } else {
      ASSERT_EQ(call, "pump");
      ASSERT_FALSE(pumpsByStage.empty());
      ++pumpsByStage.back();
    }
  }
  const std::vector<std::string> stages = {"Creating TIN...",
                                           "Creating Grid...",
                                           "Performing Cleanup...",
                                           "Adding Leaves...",
                                           "Removing Surroundign Vertexes...",
                                           "Arranging Face Indexes..."};
  EXPECT_EQ(texts, stages);
  ASSERT_EQ(pumpsByStage.size(), stages.size());
  EXPECT_GT(pumpsByStage[0], 0) << "the TIN stage pumps";
  EXPECT_GT(pumpsByStage[1], 0) << "the grid stage pumps";
  EXPECT_EQ(progress.calls.back(), "pos 100");
}

TEST(CreateTin, SeedMakesTheBuildReproducible) {
  const auto points = testing::RandomPoints(300, 11, 0, 0, 100);
  Mesh25D a, b, c;
  LoadVertices(a, points);
  LoadVertices(b, points);
  LoadVertices(c, points);
  RunCreateTin(a, 99);
  RunCreateTin(b, 99);
  RunCreateTin(c, 100);
  EXPECT_EQ(FaceCorners(a), FaceCorners(b));
  ASSERT_EQ(a.m_vertices.size(), c.m_vertices.size());
  bool sameOrder = true;
  for (std::size_t i = 0; i < a.m_vertices.size(); ++i)
    sameOrder = sameOrder && a.m_vertices[i]->z == c.m_vertices[i]->z;
  EXPECT_FALSE(sameOrder);
}

// Delaunay: no vertex lies strictly inside the circle of any final face, by the exact
// in-circle test on the points' lattice numbers (the build's own predicate could share a
// fault with it), and the faces are as many as a triangulation of the points' convex hull has.
TEST(CreateTin, RandomInputsGiveADelaunayMesh) {
  struct Input {
    const char* name;
    double x0, y0;
    int unitExponent;  // the lattice's spacing is 2^unitExponent
  };
  const Input inputs[] = {{"unit square", 0, 0, -20},
                          {"survey offsets", 500000, 5000000, -10},
                          {"tiny extents at survey offsets", 500000, 5000000, -27}};
  for (const Input& in : inputs) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(::testing::Message() << in.name << " seed " << seed);
      const double unit = std::ldexp(1.0, in.unitExponent);
      std::mt19937_64 engine(seed);
      std::vector<InputVertex> points;
      std::vector<std::array<testing::Big, 2>> keys;
      std::set<std::pair<long, long>> taken;
      while (points.size() < 400) {
        const auto kx = static_cast<long>(engine() % (1u << 20)),
                   ky = static_cast<long>(engine() % (1u << 20));
        if (!taken.insert({kx, ky}).second) continue;
        keys.push_back({kx, ky});
        points.push_back({in.x0 + kx * unit, in.y0 + ky * unit, static_cast<double>(points.size())});
      }
      Mesh25D mesh;
      LoadVertices(mesh, points);
      RunCreateTin(mesh, seed * 7);
      ASSERT_EQ(mesh.m_vertices.size(), points.size());
      ASSERT_EQ(TopologyProblem(mesh, Orientation::Strict), "");
      const std::size_t h = testing::BoundaryCount(points, testing::HullCorners(points));
      EXPECT_EQ(mesh.m_faces.size(), 2 * points.size() - 2 - h) << h << " points on the hull";
      // The vertex's z is its input index, so its lattice numbers are found by it.
      const auto key = [&](const Vertex25D* v) { return keys[static_cast<std::size_t>(v->z)]; };
      int violations = 0;
      for (const Face25D* f : mesh.m_faces) {
        for (const Vertex25D* v : mesh.m_vertices) {
          if (testing::InCircle(key(f->m_v[0]), key(f->m_v[1]), key(f->m_v[2]), key(v)) > 0) ++violations;
        }
      }
      EXPECT_EQ(violations, 0);
      // Every input point is kept, each once, at its own position.
      std::vector<std::size_t> seen(points.size(), 0);
      for (const Vertex25D* v : mesh.m_vertices) {
        const auto i = static_cast<std::size_t>(v->z);
        ASSERT_LT(i, points.size());
        EXPECT_EQ(v->x, points[i].x);
        EXPECT_EQ(v->y, points[i].y);
        ++seen[i];
      }
      EXPECT_EQ(std::count(seen.begin(), seen.end(), 1u), static_cast<std::ptrdiff_t>(points.size()));
    }
  }
}

// Every side shared by two final faces is locally Delaunay by the exact in-circle test, on
// inputs too large for the all-pairs check and far from the origin: 200 000 points on a
// lattice of 2^-10 m at survey offsets, uniform, and with half of them on lattice lines
// (collinear runs and co-circular fours everywhere). Locally Delaunay everywhere is Delaunay.
TEST(CreateTin, LargeInputsFarFromTheOriginAreLocallyDelaunay) {
  struct Input {
    const char* name;
    std::size_t onLines;  // points on the lattice's lines x = k * 2^14 and y = k * 2^14
  };
  const Input inputs[] = {{"uniform", 0}, {"half on lattice lines", 100000}};
  constexpr std::size_t kPoints = 200000;
  const double unit = std::ldexp(1.0, -10);
  for (const Input& in : inputs) {
    SCOPED_TRACE(in.name);
    std::mt19937_64 engine(11);
    std::vector<InputVertex> points;
    std::vector<std::array<testing::Big, 2>> keys;
    std::set<std::pair<long, long>> taken;
    while (points.size() < kPoints) {
      auto kx = static_cast<long>(engine() % (1u << 20)), ky = static_cast<long>(engine() % (1u << 20));
      if (points.size() < in.onLines) {
        // On a line of the coarse lattice, alternately vertical and horizontal.
        if (points.size() % 2 == 0) {
          kx &= ~((1L << 14) - 1);
        } else {
          ky &= ~((1L << 14) - 1);
        }
      }
      if (!taken.insert({kx, ky}).second) continue;
      keys.push_back({kx, ky});
      points.push_back({500000.0 + kx * unit, 5000000.0 + ky * unit, static_cast<double>(points.size())});
    }
    Mesh25D mesh;
    LoadVertices(mesh, points);
    RunCreateTin(mesh, 5);
    ASSERT_EQ(mesh.m_vertices.size(), points.size());
    ASSERT_EQ(TopologyProblem(mesh, Orientation::Strict), "");
    const auto key = [&](const Vertex25D* v) { return keys[static_cast<std::size_t>(v->z)]; };
    const auto opposite = [](const Face25D& f, const Edge25D& e) {
      for (const Vertex25D* v : f.m_v) {
        if (v != e.m_start && v != e.m_end) return v;
      }
      return static_cast<const Vertex25D*>(nullptr);
    };
    std::size_t shared = 0;
    std::size_t violations = 0;
    for (const Face25D* f : mesh.m_faces) {
      for (const Edge25D* e : f->m_e) {
        const Face25D* other = e->m_leftFace == f ? e->m_rightFace : e->m_leftFace;
        if (other == nullptr) continue;  // a side on the hull
        const Vertex25D* d = opposite(*other, *e);
        ASSERT_NE(d, nullptr);
        ++shared;
        if (testing::InCircle(key(f->m_v[0]), key(f->m_v[1]), key(f->m_v[2]), key(d)) > 0) ++violations;
      }
    }
    EXPECT_EQ(violations, 0u);
    // Nearly every side is shared by two faces: the hull holds only a few hundred.
    EXPECT_GT(shared, 2 * mesh.m_faces.size());
  }
}

}  // namespace
}  // namespace varnelo
