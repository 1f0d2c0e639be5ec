#include "processing/Contours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/ProgressRecorder.h"
#include "tests/processing/TinTestSupport.h"

namespace varnelo::testing {
namespace {

constexpr double kX0 = 500000.0;
constexpr double kY0 = 5000000.0;

// A TIN of the given plan positions with heights from a function of the position
// relative to (kX0, kY0), points inserted in list order.
void BuildSurface(Mesh25D& mesh, std::vector<InputVertex> points,
                  const std::function<double(double, double)>& z) {
  for (InputVertex& p : points) p.z = z(p.x - kX0, p.y - kY0);
  LoadVertices(mesh, points);
  std::vector<int> order(points.size());
  std::iota(order.begin(), order.end(), 0);
  BuildInOrder(mesh, order);
  ASSERT_EQ(TopologyProblem(mesh, Orientation::Strict), "");
}

double SignedArea(const std::vector<Vector3>& ring) {
  double twice = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Vector3& a = ring[i];
    const Vector3& b = ring[(i + 1) % ring.size()];
    twice += (a.x - kX0) * (b.y - kY0) - (b.x - kX0) * (a.y - kY0);
  }
  return twice / 2.0;
}

// Every face side that has no face beyond it.
std::vector<std::pair<const Vertex25D*, const Vertex25D*>> OutlineSides(const Mesh25D& mesh) {
  std::vector<std::pair<const Vertex25D*, const Vertex25D*>> sides;
  for (const Face25D* f : mesh.m_faces) {
    for (const Edge25D* e : f->m_e) {
      if (e->m_leftFace == nullptr || e->m_rightFace == nullptr) sides.emplace_back(e->m_start, e->m_end);
    }
  }
  return sides;
}

bool LiesOnOutline(const Mesh25D& mesh, const Vector3& p) {
  for (const auto& [a, b] : OutlineSides(mesh)) {
    const double cross = (b->x - a->x) * (p.y - a->y) - (b->y - a->y) * (p.x - a->x);
    const double length = std::hypot(b->x - a->x, b->y - a->y);
    const bool between = (p.x - a->x) * (p.x - b->x) + (p.y - a->y) * (p.y - b->y) <= 1e-9;
    if (std::fabs(cross) <= 1e-7 * length && between) return true;
  }
  return false;
}

// The faces each level crosses, counted as the tracer's rule has it: a corner at the
// level counts as above.
std::int64_t FaceCrossings(const Mesh25D& mesh, const ContourRequest& request, std::int64_t first,
                           std::int64_t last) {
  std::int64_t count = 0;
  for (std::int64_t i = first; i <= last; ++i) {
    const double level = ContourLevel(request, i);
    for (const Face25D* f : mesh.m_faces) {
      int above = 0;
      for (const Vertex25D* v : f->m_v) above += v->z >= level ? 1 : 0;
      if (above == 1 || above == 2) ++count;
    }
  }
  return count;
}

// The height of the face's plane at (x, y), from its corners.
double PlaneHeight(const Face25D& f, double x, double y) {
  const Vertex25D& a = *f.m_v[0];
  const Vertex25D& b = *f.m_v[1];
  const Vertex25D& c = *f.m_v[2];
  const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
  const double px = x - a.x, py = y - a.y;
  const double det = bx * cy - by * cx;
  const double u = (px * cy - py * cx) / det;
  const double v = (bx * py - by * px) / det;
  return a.z + u * (b.z - a.z) + v * (c.z - a.z);
}

// A face whose closed triangle holds the point, found by trying them all.
const Face25D* FaceHolding(const Mesh25D& mesh, double x, double y) {
  for (const Face25D* f : mesh.m_faces) {
    if (f->ClassifyPoint(x, y) != PointClass::Outside) return f;
  }
  return nullptr;
}

void ExpectNoRepeatedVertex(const ContourLine& line) {
  std::set<std::pair<double, double>> seen;
  for (const Vector3& v : line.m_vertices) {
    EXPECT_TRUE(seen.emplace(v.x, v.y).second) << "repeated vertex at level " << line.m_level;
    EXPECT_EQ(v.z, line.m_level);
  }
}

TEST(ContoursTest, PlaneOverLatticeGivesOneStraightLinePerLevelRunningWithHighGroundOnTheLeft) {
  Mesh25D mesh;
  BuildSurface(mesh, Lattice(3, 3, 1.0, kX0, kY0), [](double x, double) { return x; });
  const ContourResult result = TraceContours(mesh, {1.0, 0.5});
  ASSERT_EQ(result.m_error, "");
  ASSERT_EQ(result.m_lines.size(), 2u);  // 0.5 and 1.5; 2.5 lies above the TIN
  for (const ContourLine& line : result.m_lines) {
    EXPECT_FALSE(line.m_closed);
    ASSERT_GE(line.m_vertices.size(), 2u);
    for (const Vector3& v : line.m_vertices) EXPECT_DOUBLE_EQ(v.x - kX0, line.m_level);
    // Higher ground to the east: walking south keeps it on the left.
    EXPECT_DOUBLE_EQ(line.m_vertices.front().y - kY0, 2.0);
    EXPECT_DOUBLE_EQ(line.m_vertices.back().y - kY0, 0.0);
    ExpectNoRepeatedVertex(line);
  }
  EXPECT_EQ(result.m_lines[0].m_levelIndex, 0);
  EXPECT_EQ(result.m_lines[1].m_levelIndex, 1);
}

TEST(ContoursTest, LevelThroughVerticesRunsThroughThemOnceEach) {
  Mesh25D mesh;
  BuildSurface(mesh, Lattice(3, 3, 1.0, kX0, kY0), [](double x, double) { return x; });
  const ContourResult result = TraceContours(mesh, {1.0, 0.0});
  ASSERT_EQ(result.m_error, "");
  // Ground at a level counts as above it. Level 0 has nothing below it, so no face crosses
  // it; level 1 runs through the middle column's vertices; level 2 is the eastern column,
  // the top of the slope.
  ASSERT_EQ(result.m_lines.size(), 2u);
  for (const ContourLine& line : result.m_lines) {
    EXPECT_FALSE(line.m_closed);
    ASSERT_EQ(line.m_vertices.size(), 3u) << line.m_level;
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(line.m_vertices[static_cast<std::size_t>(j)].x, kX0 + line.m_level);
      EXPECT_EQ(line.m_vertices[static_cast<std::size_t>(j)].y, kY0 + 2.0 - j);
    }
  }
  EXPECT_EQ(result.m_lines[0].m_level, 1.0);
  EXPECT_EQ(result.m_lines[1].m_level, 2.0);
}

TEST(ContoursTest, HillGivesClosedCounterClockwiseRing) {
  Mesh25D mesh;
  BuildSurface(mesh, Lattice(3, 3, 1.0, kX0, kY0),
               [](double x, double y) { return x == 1.0 && y == 1.0 ? 1.0 : 0.0; });
  const ContourResult result = TraceContours(mesh, {0.5, 0.25});  // 0.25 and 0.75
  ASSERT_EQ(result.m_error, "");
  ASSERT_EQ(result.m_lines.size(), 2u);
  for (const ContourLine& ring : result.m_lines) {
    EXPECT_TRUE(ring.m_closed);
    EXPECT_GE(ring.m_vertices.size(), 4u);
    EXPECT_GT(SignedArea(ring.m_vertices), 0.0) << "the hill must lie to the left";
    ExpectNoRepeatedVertex(ring);
    // On each spoke from the summit, at the fraction of the way down that the level gives.
    const double fraction = 1.0 - ring.m_level;
    for (const Vector3& v : ring.m_vertices) {
      const double dx = v.x - kX0 - 1.0;
      const double dy = v.y - kY0 - 1.0;
      const double reach = std::max(std::fabs(dx), std::fabs(dy));
      EXPECT_NEAR(reach, fraction, 1e-12);
    }
  }
}

TEST(ContoursTest, PitGivesClockwiseRing) {
  Mesh25D mesh;
  BuildSurface(mesh, Lattice(3, 3, 1.0, kX0, kY0),
               [](double x, double y) { return x == 1.0 && y == 1.0 ? -1.0 : 0.0; });
  const ContourResult result = TraceContours(mesh, {1.0, -0.5});
  ASSERT_EQ(result.m_lines.size(), 1u);
  EXPECT_TRUE(result.m_lines[0].m_closed);
  EXPECT_LT(SignedArea(result.m_lines[0].m_vertices), 0.0);
}

TEST(ContoursTest, RejectsIntervalsThatMakeNoMap) {
  Mesh25D mesh;
  BuildSurface(mesh, Lattice(3, 3, 1.0, kX0, kY0), [](double x, double) { return x * 1000.0; });
  struct Case {
    const char* name;
    ContourRequest request;
    bool fails;
  };
  const Case cases[] = {
      {"zero interval", {0.0, 0.0}, true},         {"negative interval", {-1.0, 0.0}, true},
      {"not a number", {std::nan(""), 0.0}, true}, {"infinite base", {1.0, INFINITY}, true},
      {"millions of levels", {1e-6, 0.0}, true},   {"base above the surface", {1.0, 5000.5}, false},
  };
  for (const Case& c : cases) {
    const ContourResult result = TraceContours(mesh, c.request);
    EXPECT_EQ(!result.m_error.empty(), c.fails) << c.name;
    if (c.fails) {
      EXPECT_TRUE(result.m_lines.empty()) << c.name;
    }
  }
  // Levels below a base count as well: 0.5 to 1999.5, one line each.
  EXPECT_EQ(TraceContours(mesh, {1.0, 5000.5}).m_lines.size(), 2000u);
}

TEST(ContoursTest, EmptyMeshHasNoContours) {
  Mesh25D mesh;
  const ContourResult result = TraceContours(mesh, {1.0, 0.0});
  EXPECT_EQ(result.m_error, "");
  EXPECT_TRUE(result.m_lines.empty());
}

std::size_t VertexCount(const ContourResult& result) {
  std::size_t vertices = 0;
  for (const ContourLine& line : result.m_lines) vertices += line.m_vertices.size();
  return vertices;
}

// A hill of random survey points with contours every 5 cm: tens of thousands of crossings.
void BuildDenseHill(Mesh25D& mesh) {
  BuildSurface(mesh, RandomPoints(600, 11, kX0, kY0, 100.0), [](double x, double y) {
    return 300.0 - 0.01 * ((x - 50.0) * (x - 50.0) + (y - 40.0) * (y - 40.0));
  });
}
constexpr ContourRequest kDense{0.05, 0.0};

// A trace reports the crossings it has gone through, rising to all of them, and gives the
// lines it gives without a progress.
TEST(ContoursTest, ProgressFollowsTheTraceToItsEnd) {
  Mesh25D mesh;
  BuildDenseHill(mesh);
  BarRecorder bar;
  FileProgress job(bar, "Tracing");
  const ContourResult traced = TraceContours(mesh, kDense, {&job});
  const ContourResult plain = TraceContours(mesh, kDense);
  ASSERT_FALSE(traced.m_cancelled);
  EXPECT_EQ(VertexCount(traced), VertexCount(plain));
  EXPECT_EQ(traced.m_lines.size(), plain.m_lines.size());
  ASSERT_GT(bar.positions.size(), 3u) << "reports along the way";
  EXPECT_TRUE(std::is_sorted(bar.positions.begin(), bar.positions.end()));
  EXPECT_EQ(bar.positions.back(), FileProgress::kSteps);
  EXPECT_EQ(bar.statuses, std::vector<std::string>{"Tracing"});
}

// A cancel at a report stops the trace within a report or two, with no lines.
TEST(ContoursTest, ACancelStopsTheTraceWithoutLines) {
  Mesh25D mesh;
  BuildDenseHill(mesh);
  for (const std::size_t after : {std::size_t{0}, std::size_t{3}, std::size_t{6}}) {
    SCOPED_TRACE(after);
    CancellingRecorder user(after);
    FileProgress job(user, "Tracing");
    const ContourResult result = TraceContours(mesh, kDense, {&job});
    EXPECT_TRUE(result.m_cancelled);
    EXPECT_TRUE(result.m_lines.empty());
    EXPECT_EQ(result.m_error, "");
    // Status and range, then a position and a pump per report: stopped at the first report
    // that saw the cancel, and reported once more at the end.
    EXPECT_LE(user.calls.size(), std::max<std::size_t>(after, 2) + 6);
  }
}

// The estimate before a trace is near the number of vertices and levels the trace makes, and
// costs no trace: a few levels or many, plane, hill or saddle.
TEST(ContoursTest, VertexEstimateIsNearTheTrace) {
  struct Case {
    const char* name;
    std::function<double(double, double)> z;
  };
  const Case surfaces[] = {
      {"plane", [](double x, double y) { return 0.3 * x + 0.7 * y + 250.0; }},
      {"hill",
       [](double x, double y) { return 300.0 - 0.01 * ((x - 50.0) * (x - 50.0) + (y - 40.0) * (y - 40.0)); }},
      {"saddle", [](double x, double y) { return 100.0 + 0.02 * (x - 50.0) * (y - 50.0); }},
  };
  for (const Case& c : surfaces) {
    Mesh25D mesh;
    BuildSurface(mesh, RandomPoints(600, 11, kX0, kY0, 100.0), c.z);
    for (const double interval : {0.02, 0.5}) {
      SCOPED_TRACE(::testing::Message() << c.name << " every " << interval);
      const ContourRequest request{interval, 0.0};
      const ContourResult result = TraceContours(mesh, request);
      const auto traced = static_cast<double>(VertexCount(result));
      ASSERT_GT(traced, 1000.0);
      const ContourEstimate estimate = EstimateContours(mesh, request);
      EXPECT_NEAR(estimate.vertices, traced, 0.1 * traced);
      const double levels =
          static_cast<double>(result.m_lines.back().m_levelIndex - result.m_lines.front().m_levelIndex + 1);
      EXPECT_NEAR(estimate.levels, levels, 0.05 * levels);
    }
  }
  Mesh25D empty;
  EXPECT_EQ(EstimateContours(empty, {1.0, 0.0}).vertices, 0.0);
  Mesh25D hill;
  BuildDenseHill(hill);
  for (const double refused : {0.0, -1.0, std::nan("")}) {
    EXPECT_EQ(EstimateContours(hill, {refused, 0.0}).vertices, 0.0) << refused;
    EXPECT_EQ(EstimateContours(hill, {refused, 0.0}).levels, 0.0) << refused;
  }
}

struct SurfaceCase {
  const char* name;
  std::function<double(double, double)> z;
  double interval;
};

class RandomSurfaceTest : public ::testing::TestWithParam<SurfaceCase> {};

// Random survey points: every face a level crosses gives exactly one segment of one
// line, the lines are closed or end on the outline at both ends, and each runs with
// higher ground on its left.
TEST_P(RandomSurfaceTest, EveryCrossingOnceJoinedIntoMaximalLines) {
  Mesh25D mesh;
  BuildSurface(mesh, RandomPoints(600, 11, kX0, kY0, 100.0), GetParam().z);
  const ContourRequest request{GetParam().interval, 0.0};
  const ContourResult result = TraceContours(mesh, request);
  ASSERT_EQ(result.m_error, "");
  ASSERT_FALSE(result.m_lines.empty());

  std::int64_t segments = 0;
  std::size_t checkedLines = 0;
  for (const ContourLine& line : result.m_lines) {
    ExpectNoRepeatedVertex(line);
    segments += static_cast<std::int64_t>(line.m_vertices.size()) - (line.m_closed ? 0 : 1);
    if (!line.m_closed) {
      EXPECT_TRUE(LiesOnOutline(mesh, line.m_vertices.front())) << line.m_level;
      EXPECT_TRUE(LiesOnOutline(mesh, line.m_vertices.back())) << line.m_level;
    }
    // The plane of the face that holds a segment rises to the segment's left.
    for (std::size_t i = 0; i + 1 < line.m_vertices.size(); ++i) {
      const Vector3& a = line.m_vertices[i];
      const Vector3& b = line.m_vertices[i + 1];
      const double mx = (a.x + b.x) / 2.0;
      const double my = (a.y + b.y) / 2.0;
      const Face25D* face = FaceHolding(mesh, mx, my);
      ASSERT_NE(face, nullptr);
      const double nx = -(b.y - a.y);
      const double ny = b.x - a.x;
      EXPECT_GT(PlaneHeight(*face, mx + nx, my + ny), PlaneHeight(*face, mx - nx, my - ny));
    }
    ++checkedLines;
  }
  EXPECT_EQ(checkedLines, result.m_lines.size());
  std::int64_t first = result.m_lines.front().m_levelIndex;
  std::int64_t last = result.m_lines.back().m_levelIndex;
  EXPECT_EQ(segments, FaceCrossings(mesh, request, first, last));
  for (std::size_t i = 1; i < result.m_lines.size(); ++i)
    EXPECT_LE(result.m_lines[i - 1].m_levelIndex, result.m_lines[i].m_levelIndex);
}

// Contours never cross: no segment of one level meets a segment of another, and the lines
// of one level cross neither each other nor themselves. Checked also at a fine interval,
// where neighbouring levels run a few centimetres apart.
TEST_P(RandomSurfaceTest, LinesNeverCross) {
  Mesh25D mesh;
  BuildSurface(mesh, RandomPoints(600, 11, kX0, kY0, 100.0), GetParam().z);
  for (const double interval : {GetParam().interval, 0.05}) {
    SCOPED_TRACE(interval);
    const ContourResult result = TraceContours(mesh, {interval, 0.0});
    ASSERT_EQ(result.m_error, "");
    struct Piece {
      Vector3 a, b;
      std::size_t line;
      std::size_t index;  // of a in the line
    };
    // Pieces in cells of 2 m, each in every cell its box reaches.
    constexpr double kCell = 2.0;
    constexpr int kCells = 51;
    std::vector<Piece> pieces;
    std::vector<std::vector<std::size_t>> cells(kCells * kCells);
    for (std::size_t l = 0; l < result.m_lines.size(); ++l) {
      const std::vector<Vector3>& v = result.m_lines[l].m_vertices;
      const std::size_t count = result.m_lines[l].m_closed ? v.size() : v.size() - 1;
      for (std::size_t i = 0; i < count; ++i) {
        const Piece piece{v[i], v[(i + 1) % v.size()], l, i};
        const auto cell = [](double t, double t0) {
          return std::clamp(static_cast<int>((t - t0) / kCell), 0, kCells - 1);
        };
        for (int cy = cell(std::min(piece.a.y, piece.b.y), kY0);
             cy <= cell(std::max(piece.a.y, piece.b.y), kY0); ++cy) {
          for (int cx = cell(std::min(piece.a.x, piece.b.x), kX0);
               cx <= cell(std::max(piece.a.x, piece.b.x), kX0); ++cx) {
            cells[static_cast<std::size_t>(cy * kCells + cx)].push_back(pieces.size());
          }
        }
        pieces.push_back(piece);
      }
    }
    ASSERT_GT(pieces.size(), 100u);
    const auto turn = [](const Vector3& p, const Vector3& q, const Vector3& r) {
      const double t = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
      return t > 0 ? 1 : (t < 0 ? -1 : 0);
    };
    std::size_t meetings = 0;
    for (const std::vector<std::size_t>& cell : cells) {
      for (std::size_t i = 0; i < cell.size(); ++i) {
        for (std::size_t j = i + 1; j < cell.size(); ++j) {
          const Piece& p = pieces[cell[i]];
          const Piece& q = pieces[cell[j]];
          const bool sameLine = p.line == q.line;
          const std::size_t n = result.m_lines[p.line].m_vertices.size();
          // Neighbours along a line share a vertex.
          if (sameLine && ((p.index + 1) % n == q.index || (q.index + 1) % n == p.index)) continue;
          const int d1 = turn(p.a, p.b, q.a), d2 = turn(p.a, p.b, q.b);
          const int d3 = turn(q.a, q.b, p.a), d4 = turn(q.a, q.b, p.b);
          const bool proper = d1 * d2 < 0 && d3 * d4 < 0;
          const bool levelsDiffer =
              result.m_lines[p.line].m_levelIndex != result.m_lines[q.line].m_levelIndex;
          // Other levels may not even touch: a point has one height.
          const bool touches = d1 * d2 <= 0 && d3 * d4 <= 0 && !(d1 == 0 && d2 == 0);
          if (proper || (levelsDiffer && touches)) ++meetings;
        }
      }
    }
    EXPECT_EQ(meetings, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, RandomSurfaceTest,
    ::testing::Values(SurfaceCase{"Plane", [](double x, double y) { return 0.3 * x + 0.7 * y + 250.0; }, 1.7},
                      SurfaceCase{"Hill",
                                  [](double x, double y) {
                                    return 300.0 - 0.01 * ((x - 50.0) * (x - 50.0) + (y - 40.0) * (y - 40.0));
                                  },
                                  2.5},
                      SurfaceCase{"Saddle",
                                  [](double x, double y) { return 100.0 + 0.02 * (x - 50.0) * (y - 50.0); },
                                  3.0}),
    [](const ::testing::TestParamInfo<SurfaceCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace varnelo::testing
