// Hard breaklines: every segment a chain of edges of the final TIN, the faces still covering
// the convex hull, every other edge locally Delaunay (so the TIN is the constrained Delaunay
// triangulation), and the grid sampled through the history equal to the final faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Orientation.h"
#include "processing/Tin.h"
#include "tests/processing/TinTestSupport.h"

namespace varnelo {
namespace {

using testing::Big;
using testing::InputVertex;
using Key = std::array<Big, 2>;

struct Built {
  ConstraintCounts counts;
  PointList grid;
};

Built BuildWith(Mesh25D& mesh, const std::vector<InputVertex>& points,
                const std::vector<BreaklineSegment>& segments, std::uint32_t seed, double resolution = 0.0) {
  testing::LoadVertices(mesh, points);
  GridRequest request;
  request.createGrid = resolution > 0.0;
  request.resolution = resolution;
  request.substituteZeroZ = false;
  GridResults results;
  NullProgressReporter progress;
  Built built;
  EXPECT_TRUE(CreateTin(mesh, request, results, progress, TinConstraints{segments}, built.counts, seed));
  built.grid = std::move(results.points);
  return built;
}

using testing::ChainProblem;

// Locally Delaunay by the exact in-circle test on integer coordinates ((x - x0) * 1024).
std::string DelaunayProblem(const Mesh25D& mesh, const testing::SegmentEnds& segments, double x0, double y0) {
  const auto key = [&](const Vertex25D& v) {
    return Key{static_cast<Big>(std::llround((v.x - x0) * 1024)),
               static_cast<Big>(std::llround((v.y - y0) * 1024))};
  };
  return testing::DelaunayProblem(mesh, segments, [&](const Face25D& f, const Vertex25D& d) {
    return testing::InCircle(key(*f.m_v[0]), key(*f.m_v[1]), key(*f.m_v[2]), key(d)) > 0;
  });
}

std::vector<std::pair<Vertex25D, Vertex25D>> SegmentEnds(const std::vector<InputVertex>& points,
                                                         const std::vector<BreaklineSegment>& segments) {
  std::vector<std::pair<Vertex25D, Vertex25D>> ends;
  for (const BreaklineSegment& s : segments) {
    const InputVertex& a = points[static_cast<std::size_t>(s[0])];
    const InputVertex& b = points[static_cast<std::size_t>(s[1])];
    ends.push_back({Vertex25D{a.x, a.y, a.z}, Vertex25D{b.x, b.y, b.z}});
  }
  return ends;
}

std::size_t ExpectedFaces(const std::vector<InputVertex>& points) {
  return 2 * points.size() - 2 - testing::BoundaryCount(points, testing::HullCorners(points));
}

// What every constrained build keeps: each vertex (the crossing points included), sound
// topology, faces covering the hull (2n - 2 - h of them) and each piece as a chain of edges.
// Empty when all hold, else the first problem.
std::string BuildProblem(const Mesh25D& mesh, const std::vector<InputVertex>& vertices,
                         const std::vector<BreaklineSegment>& pieces) {
  if (mesh.m_vertices.size() != vertices.size()) return "vertices: " + std::to_string(mesh.m_vertices.size());
  const std::string topology = testing::TopologyProblem(mesh, testing::Orientation::Strict);
  if (!topology.empty()) return topology;
  if (mesh.m_faces.size() != ExpectedFaces(vertices)) return "faces: " + std::to_string(mesh.m_faces.size());
  for (const auto& [a, b] : SegmentEnds(vertices, pieces)) {
    if (SamePosition(a, b)) continue;  // welded into one vertex: no segment
    const std::string chain = ChainProblem(mesh, a, b);
    if (!chain.empty()) return chain;
  }
  return "";
}

struct HandCase {
  const char* name;
  std::vector<InputVertex> points;
  std::vector<BreaklineSegment> segments;
  std::int32_t pieces;     // constrained edges expected after the splits
  std::int32_t crossings;  // crossing points expected
};

// Small layouts where the segment is not a Delaunay edge, or meets a special case.
TEST(TinConstraints, HandMadeCases) {
  const HandCase cases[] = {
      {"the long diagonal of a kite against its Delaunay diagonal",
       {{0, 0, 1}, {10, -3, 2}, {20, 0, 3}, {10, 3, 4}},
       {{0, 2}},
       1,
       0},
      {"a segment across a fan of edges",
       {{0, 0, 0}, {40, 0, 0}, {10, 2, 0}, {20, -2, 0}, {30, 2, 0}, {10, -6, 0}, {30, -6, 0}, {20, 5, 0}},
       {{0, 1}},
       1,
       0},
      {"a vertex on the segment splits it",
       {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {10, 5, 0}, {10, -5, 0}, {5, 1, 0}},
       {{0, 2}},
       2,
       0},
      {"a segment along the hull with a vertex on that side",
       {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {5, 8, 0}, {2, 3, 0}},
       {{0, 2}},
       2,
       0},
      {"a hull side that is an edge already", {{0, 0, 0}, {10, 0, 0}, {5, 8, 0}, {5, 3, 0}}, {{0, 1}}, 1, 0},
      {"both ends welded into one vertex", {{0, 0, 0}, {10, 0, 0}, {5, 8, 0}}, {{1, 1}}, 0, 0},
      {"two segments that share an end",
       {{0, 0, 0}, {10, -1, 0}, {20, 0, 0}, {10, 1, 0}, {10, 9, 0}},
       {{0, 2}, {2, 4}},
       2,
       0},
  };
  for (const HandCase& c : cases) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", seed " << seed);
      Mesh25D mesh;
      const Built built = BuildWith(mesh, c.points, c.segments, seed);
      EXPECT_EQ(built.counts.segments, c.pieces);
      EXPECT_EQ(built.counts.crossings, c.crossings);
      EXPECT_EQ(built.counts.failed, 0);
      EXPECT_EQ(BuildProblem(mesh, c.points, c.segments), "");
      EXPECT_EQ(DelaunayProblem(mesh, SegmentEnds(c.points, c.segments), 0, 0), "");
    }
  }
}

// A segment that names no vertex is counted, not made; the others still are.
TEST(TinConstraints, SegmentsNamingNoVertexAreCountedAsFailed) {
  const std::vector<InputVertex> points = {{0, 0, 1}, {10, -3, 2}, {20, 0, 3}, {10, 3, 4}};
  Mesh25D mesh;
  const Built built = BuildWith(mesh, points, {{0, 7}, {-1, 2}, {0, 2}}, 1);
  EXPECT_EQ(built.counts.failed, 2);
  EXPECT_EQ(built.counts.segments, 1);
  EXPECT_EQ(ChainProblem(mesh, Vertex25D{0, 0, 1}, Vertex25D{20, 0, 3}), "");
}

// Two polylines that cross: both are split at a new vertex whose height comes from the
// first one, and the four pieces are edges.
TEST(TinConstraints, CrossingSegmentsMeetAtANewVertex) {
  const std::vector<InputVertex> points = {{0, 0, 0},    {20, 0, 100}, {20, 20, 20},
                                           {0, 20, 100}, {10, -4, 50}, {24, 10, 50}};
  const std::vector<BreaklineSegment> segments = {{0, 2}, {1, 3}};
  for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Mesh25D mesh;
    const Built built = BuildWith(mesh, points, segments, seed);
    EXPECT_EQ(built.counts.crossings, 1);
    EXPECT_EQ(built.counts.segments, 4);
    EXPECT_EQ(built.counts.failed, 0);
    ASSERT_EQ(mesh.m_vertices.size(), points.size() + 1);
    const auto crossing = std::find_if(mesh.m_vertices.begin(), mesh.m_vertices.end(),
                                       [](const Vertex25D* v) { return v->x == 10 && v->y == 10; });
    ASSERT_NE(crossing, mesh.m_vertices.end());
    EXPECT_EQ((*crossing)->z, 10);  // halfway along the first polyline, from 0 to 20
    EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::Strict), "");
    for (const auto& [a, b] : SegmentEnds(points, segments)) EXPECT_EQ(ChainProblem(mesh, a, b), "");
  }
}

// Crossings that meet other vertices or other crossings: segments through one point, two
// that cross at an input point, a third crossing a stretch that two segments cover. One
// vertex stands at each such place, and every piece is an edge.
TEST(TinConstraints, CrossingsAtOnePlaceMakeOneVertex) {
  struct Case {
    const char* name;
    std::vector<InputVertex> points;
    std::vector<BreaklineSegment> segments;
    std::int32_t crossings;
    std::size_t vertices;  // after the build
  };
  const std::vector<InputVertex> square = {{0, 0, 0},  {20, 20, 20}, {20, 0, 5}, {0, 20, 5},
                                           {10, 0, 3}, {10, 20, 3},  {-5, 9, 1}, {25, 11, 1}};
  std::vector<InputVertex> withCentre = square;
  withCentre.push_back({10, 10, 7});
  const Case cases[] = {
      {"three segments through one point", square, {{0, 1}, {2, 3}, {4, 5}}, 1, square.size() + 1},
      {"four segments through one point", square, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}, 1, square.size() + 1},
      {"two segments crossing at an input point", withCentre, {{0, 1}, {2, 3}}, 0, withCentre.size()},
      // Crossings computed from the two copies would differ in the last bit.
      {"a segment drawn twice, crossed by a third",
       {{111, 111, 0}, {3, -2, 0}, {42, -38, 0}, {0, 20, 0}, {0, 111, 0}, {20, 5, 0}},
       {{0, 1}, {2, 3}, {1, 0}},
       1,
       7},
      {"two segments sharing a stretch of one line, crossed there by a third",
       {{0, 0, 0}, {30, 10, 0}, {15, 5, 0}, {45, 15, 0}, {20, -3, 0}, {23, 20, 0}, {40, -5, 0}},
       {{0, 1}, {2, 3}, {4, 5}},
       1,
       8},
  };
  for (const Case& c : cases) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", seed " << seed);
      Mesh25D mesh;
      const Built built = BuildWith(mesh, c.points, c.segments, seed);
      EXPECT_EQ(built.counts.crossings, c.crossings);
      EXPECT_EQ(built.counts.failed, 0);
      EXPECT_EQ(mesh.m_vertices.size(), c.vertices);
      EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::Strict), "");
      // The pieces as the split makes them: a rounded crossing lies beside the segments.
      Mesh25D split;
      testing::LoadVertices(split, c.points);
      std::vector<BreaklineSegment> pieces = c.segments;
      SplitAtCrossings(split, pieces);
      for (const BreaklineSegment& piece : pieces) {
        const Vertex25D& a = *split.m_vertices[static_cast<std::size_t>(piece[0])];
        const Vertex25D& b = *split.m_vertices[static_cast<std::size_t>(piece[1])];
        EXPECT_EQ(ChainProblem(mesh, a, b), "");
      }
    }
  }
}

// With welding off, a point and its duplicate are two vertices joined by flat faces, which
// a segment cannot always be made through. The build stays sound, and a segment it could
// not make is counted, never reported as made.
TEST(TinConstraints, DuplicatesWithoutWeldingKeepTheBuildSound) {
  const std::vector<InputVertex> points = {{-20, 0, 0}, {-19, 0, 0}, {-18, 0, 0},  {-17, 0, 0},
                                           {-16, 0, 0}, {-20, 0, 9}, {0, 30, 0},   {0, -30, 0},
                                           {5, 5, 0},   {5, 5, 1},   {-10, 10, 0}, {-10, -10, 0}};
  // No two segments cross: each is a chain of the input's vertices or none.
  const std::vector<BreaklineSegment> segments = {{0, 4}, {7, 11}, {8, 10}, {11, 9}};
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Mesh25D mesh;
    const Built built = BuildWith(mesh, points, segments, seed);
    EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::AllowFlat), "");
    const auto ends = SegmentEnds(points, segments);
    const auto made = std::count_if(ends.begin(), ends.end(), [&](const auto& s) {
      return ChainProblem(mesh, s.first, s.second).empty();
    });
    EXPECT_GE(made + built.counts.failed, static_cast<std::ptrdiff_t>(segments.size()));
  }
}

// Stations shot three times each: a segment may name any copy at either end and pass
// through repeated positions. The copies join the faces after the segments, so every
// segment is made, through a vertex at each position it passes, and the rest stays the
// constrained Delaunay triangulation of the positions, covering their hull.
TEST(TinConstraints, SegmentsThroughRepeatedPositionsHold) {
  const double x0 = 500000, y0 = 5000000;
  // (10, 2) lies on (0, 0)-(20, 4), (10, 18) on (0, 20)-(20, 16).
  const std::vector<std::array<double, 2>> positions = {
      {0, 0},  {10, 2},  {20, 4}, {0, 20}, {10, 18}, {20, 16}, {5, 10},  {15, 9},  {25, 12},
      {-5, 8}, {12, 25}, {8, -6}, {30, 0}, {30, 20}, {-8, 22}, {22, -5}, {14, 12}, {6, 3}};
  std::vector<InputVertex> points;
  for (const auto& [x, y] : positions) {
    for (int k = 0; k < 3; ++k) points.push_back({x0 + x, y0 + y, 10.0 * k + x});
  }
  const auto copy = [](std::int32_t position, std::int32_t k) { return 3 * position + k; };
  const std::vector<BreaklineSegment> segments = {
      {copy(0, 1), copy(2, 2)},    // through (10, 2)
      {copy(5, 0), copy(3, 2)},    // through (10, 18)
      {copy(6, 2), copy(8, 0)},    // not a Delaunay edge
      {copy(12, 0), copy(13, 1)},  // along the hull
      {copy(7, 0), copy(7, 2)},    // two copies of one position: no segment
  };
  const std::vector<InputVertex> distinct = [&] {
    std::vector<InputVertex> out;
    for (const auto& [x, y] : positions) out.push_back({x0 + x, y0 + y, 0});
    return out;
  }();
  const std::vector<PlanarPoint> hull = testing::HullCorners(distinct);
  double hullArea = 0;
  for (std::size_t i = 1; i + 1 < hull.size(); ++i) {
    hullArea += 0.5 * ((hull[i].x - hull[0].x) * (hull[i + 1].y - hull[0].y) -
                       (hull[i].y - hull[0].y) * (hull[i + 1].x - hull[0].x));
  }
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Mesh25D mesh;
    const Built built = BuildWith(mesh, points, segments, seed);
    EXPECT_EQ(mesh.m_vertices.size(), points.size());
    EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::AllowFlat), "");
    EXPECT_EQ(built.counts.failed, 0);
    EXPECT_EQ(built.counts.crossings, 0);
    const auto ends = SegmentEnds(points, segments);
    for (const auto& [a, b] : ends) {
      if (SamePosition(a, b)) continue;
      EXPECT_EQ(ChainProblem(mesh, a, b), "");
    }
    EXPECT_EQ(DelaunayProblem(mesh, ends, x0, y0), "");
    double area = 0;
    for (const Face25D* f : mesh.m_faces) {
      const Vertex25D &a = *f->m_v[0], &b = *f->m_v[1], &c = *f->m_v[2];
      area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    EXPECT_NEAR(area, hullArea, 1e-9 * hullArea);
  }
}

// A constraint changes the faces only where it has to: without segments the TIN is the
// one CreateTin makes without breaklines.
TEST(TinConstraints, NoSegmentsGiveTheUnconstrainedTin) {
  const std::vector<InputVertex> points = testing::RandomPoints(3000, 7, 500000, 5000000, 800);
  Mesh25D plain, constrained;
  testing::LoadVertices(plain, points);
  GridRequest request;
  GridResults grid;
  NullProgressReporter progress;
  ASSERT_TRUE(CreateTin(plain, request, grid, progress, 5));
  const Built built = BuildWith(constrained, points, {}, 5);
  EXPECT_EQ(built.counts.segments, 0);
  EXPECT_EQ(testing::FaceCorners(plain), testing::FaceCorners(constrained));
  const auto triples = [](const Mesh25D& mesh) {
    std::vector<std::array<double, 3>> out;
    for (const Vertex25D* v : mesh.m_vertices) out.push_back({v->x, v->y, v->z});
    return out;
  };
  EXPECT_EQ(triples(plain), triples(constrained));
}

struct RandomCase {
  std::size_t points;
  std::size_t segments;
  std::uint32_t seed;
  double x0, y0;
};

// Points on a 1/1024 grid (so that the check's in-circle test is exact) and segments
// between near points, none crossing another.
void MakeRandomCase(const RandomCase& c, std::vector<InputVertex>& points,
                    std::vector<BreaklineSegment>& segments) {
  std::mt19937_64 engine(c.seed);
  std::set<std::pair<long, long>> taken;
  while (points.size() < c.points) {
    const long kx = static_cast<long>(engine() % (1u << 17)), ky = static_cast<long>(engine() % (1u << 17));
    if (!taken.insert({kx, ky}).second) continue;
    points.push_back({c.x0 + kx / 1024.0, c.y0 + ky / 1024.0, static_cast<double>(engine() % 1000) / 10.0});
  }
  const auto vertex = [&](std::int32_t i) {
    const InputVertex& p = points[static_cast<std::size_t>(i)];
    return Vertex25D{p.x, p.y, p.z};
  };
  std::size_t tries = 0;
  while (segments.size() < c.segments && tries++ < 100 * c.segments) {
    const auto i = static_cast<std::int32_t>(engine() % c.points);
    // The nearest few points make short segments, like kerbs between survey shots; a few
    // long ones cross many edges.
    std::vector<std::pair<double, std::int32_t>> near;
    for (std::int32_t j = 0; j < static_cast<std::int32_t>(c.points); ++j) {
      if (j == i) continue;
      const InputVertex &p = points[static_cast<std::size_t>(i)], &q = points[static_cast<std::size_t>(j)];
      near.push_back({std::hypot(p.x - q.x, p.y - q.y), j});
    }
    std::sort(near.begin(), near.end());
    const std::size_t reach = tries % 5 == 0 ? near.size() : 12;
    const std::int32_t j = near[engine() % reach].second;
    const Vertex25D a = vertex(i), b = vertex(j);
    bool clear = true;
    for (const BreaklineSegment& s : segments) {
      const Vertex25D c0 = vertex(s[0]), c1 = vertex(s[1]);
      const bool crosses = Orientation(a, b, c0) * Orientation(a, b, c1) < 0 &&
                           Orientation(c0, c1, a) * Orientation(c0, c1, b) < 0;
      const bool overlaps = Orientation(a, b, c0) == 0 && Orientation(a, b, c1) == 0;
      clear = clear && !crosses && !overlaps;
    }
    if (clear) segments.push_back({i, j});
  }
}

TEST(TinConstraints, RandomSegmentsGiveTheConstrainedDelaunayTriangulation) {
  const RandomCase cases[] = {
      {30, 5, 1, 0, 0},
      {60, 15, 2, 0, 0},
      {200, 40, 3, 0, 0},
      {400, 60, 4, 0, 0},
      {30, 5, 5, 500000, 5000000},
      {200, 40, 6, 500000, 5000000},
      {500, 80, 7, 500000, 5000000},
  };
  for (const RandomCase& c : cases) {
    std::vector<InputVertex> points;
    std::vector<BreaklineSegment> segments;
    MakeRandomCase(c, points, segments);
    for (std::uint32_t seed : {1u, 2u}) {
      SCOPED_TRACE(::testing::Message()
                   << c.points << " points, " << segments.size() << " segments, case seed " << c.seed
                   << ", at " << c.x0 << " " << c.y0 << ", build seed " << seed);
      Mesh25D mesh;
      const Built built = BuildWith(mesh, points, segments, seed);
      EXPECT_EQ(built.counts.crossings, 0);
      EXPECT_EQ(built.counts.failed, 0);
      EXPECT_GE(built.counts.segments, static_cast<std::int32_t>(segments.size()));
      EXPECT_EQ(BuildProblem(mesh, points, segments), "");
      EXPECT_EQ(DelaunayProblem(mesh, SegmentEnds(points, segments), c.x0, c.y0), "");
    }
  }
}

// Long random segments that cross one another many times: every piece between crossings
// (as SplitAtCrossings makes them) is a chain of edges, and the faces still cover the hull
// of all vertices, the crossing points included.
TEST(TinConstraints, ManyCrossingSegments) {
  for (const RandomCase c : {RandomCase{150, 12, 21, 0, 0}, RandomCase{300, 25, 22, 500000, 5000000}}) {
    SCOPED_TRACE(::testing::Message() << "case seed " << c.seed);
    std::vector<InputVertex> points;
    std::vector<BreaklineSegment> none;
    MakeRandomCase({c.points, 0, c.seed, c.x0, c.y0}, points, none);
    std::mt19937_64 engine(c.seed);
    std::vector<BreaklineSegment> segments;
    while (segments.size() < c.segments) {
      const auto i = static_cast<std::int32_t>(engine() % c.points),
                 j = static_cast<std::int32_t>(engine() % c.points);
      if (i != j) segments.push_back({i, j});
    }
    Mesh25D split;
    testing::LoadVertices(split, points);
    std::vector<BreaklineSegment> pieces = segments;
    const std::int32_t crossings = SplitAtCrossings(split, pieces);
    ASSERT_GT(crossings, 10);
    std::vector<InputVertex> all;
    for (const Vertex25D* v : split.m_vertices) all.push_back({v->x, v->y, v->z});

    Mesh25D mesh;
    const Built built = BuildWith(mesh, points, segments, 4);
    EXPECT_EQ(built.counts.crossings, crossings);
    EXPECT_EQ(built.counts.failed, 0);
    EXPECT_GE(built.counts.segments, static_cast<std::int32_t>(pieces.size()));
    EXPECT_EQ(BuildProblem(mesh, all, pieces), "");
  }
}

// The grid finds its faces through the history: after the flips that made the segments,
// each node inside the hull takes the height of the final face that holds it.
TEST(TinConstraints, GridFollowsTheConstrainedFaces) {
  for (const RandomCase c : {RandomCase{300, 50, 11, 0, 0}, RandomCase{300, 50, 12, 500000, 5000000}}) {
    SCOPED_TRACE(::testing::Message() << "case seed " << c.seed);
    std::vector<InputVertex> points;
    std::vector<BreaklineSegment> segments;
    MakeRandomCase(c, points, segments);
    Mesh25D mesh;
    const Built built = BuildWith(mesh, points, segments, 3, 1.5);
    ASSERT_EQ(built.counts.failed, 0);
    std::size_t inside = 0;
    for (const auto& node : built.grid) {
      const Vertex25D q{node->x, node->y, 0};
      const Face25D* holder = nullptr;
      for (const Face25D* f : mesh.m_faces) {
        if (Orientation(*f->m_v[0], *f->m_v[1], q) >= 0 && Orientation(*f->m_v[1], *f->m_v[2], q) >= 0 &&
            Orientation(*f->m_v[2], *f->m_v[0], q) >= 0) {
          holder = f;
        }
      }
      if (holder == nullptr) continue;  // outside the hull
      ++inside;
      ASSERT_NEAR(node->z, FaceHeightAt(*holder, q.x, q.y), 1e-6) << "node " << q.x << " " << q.y;
    }
    EXPECT_GT(inside, 1000u);
  }
}

}  // namespace
}  // namespace varnelo
