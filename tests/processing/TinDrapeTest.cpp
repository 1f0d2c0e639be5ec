// Lines without heights: draped lines take the heights of the TIN of everything else at
// their points and hold as breaklines, linear between them; soft lines become edges without
// changing the surface. Both are clipped to the hull.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/FacePlane.h"
#include "geometry/Orientation.h"
#include "processing/Cleanup.h"
#include "processing/Tin.h"
#include "tests/processing/TinTestSupport.h"

namespace varnelo {
namespace {

using testing::InputVertex;

constexpr double kNoData = -9999.0;

struct Built {
  ConstraintCounts counts;
  DrapeCounts drape;
  PointList grid;
};

// The TIN of the points with hard segments and lines without heights, with a grid of
// `resolution` over the extents whose nodes outside the hull get kNoData.
Built Build(Mesh25D& mesh, const std::vector<InputVertex>& points, const std::vector<BreaklineSegment>& hard,
            const SurfaceLines& lines, std::uint32_t seed, double resolution = 2.5) {
  testing::LoadVertices(mesh, points);
  NullProgressReporter progress;
  Built built;
  const std::unique_ptr<TinBuilder> builder =
      BuildDrapedTin(mesh, progress, TinConstraints{hard}, lines, built.counts, built.drape, seed);
  EXPECT_NE(builder, nullptr);
  if (builder == nullptr) return built;
  GridRequest request;
  request.createGrid = true;
  request.resolution = resolution;
  request.substituteZeroZ = false;
  request.noData = kNoData;
  GridResults grid;
  EXPECT_TRUE(CreateGrid(mesh, builder->Hierarchy(), request, grid, progress));
  EXPECT_TRUE(CleanupTin(mesh, builder->Hierarchy(), progress));
  built.grid = std::move(grid.points);
  return built;
}

double Plane(double x, double y) {
  return 100.0 + 0.3 * x - 0.2 * y;
}

double Hill(double x, double y) {
  return 50.0 + 20.0 * std::exp(-((x - 55) * (x - 55) + (y - 45) * (y - 45)) / 900.0);
}

// Random points over [0, 100]^2 with the corners, so that the hull is the square, at the
// heights of `surface`.
std::vector<InputVertex> Survey(double (*surface)(double, double), std::uint32_t seed) {
  std::vector<InputVertex> points = testing::RandomPoints(300, seed, 0, 0, 100);
  for (const auto& [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}}) {
    points.push_back({x, y, 0});
  }
  for (InputVertex& p : points) p.z = surface(p.x, p.y);
  return points;
}

// The height of the final TIN at (x, y): of a face that holds it; NaN outside.
double HeightAt(const Mesh25D& mesh, double x, double y) {
  const Vertex25D q{x, y, 0};
  for (const Face25D* f : mesh.m_faces) {
    if (Orientation(*f->m_v[0], *f->m_v[1], q) >= 0 && Orientation(*f->m_v[1], *f->m_v[2], q) >= 0 &&
        Orientation(*f->m_v[2], *f->m_v[0], q) >= 0) {
      return FaceHeightAt(*f, x, y);
    }
  }
  return std::nan("");
}

const Vertex25D* VertexAt(const Mesh25D& mesh, double x, double y) {
  for (const Vertex25D* v : mesh.m_vertices) {
    if (std::fabs(v->x - x) < 1e-9 && std::fabs(v->y - y) < 1e-9) return v;
  }
  return nullptr;
}

// Whether the vertices within a rounding of the segment a-b, in order along it, are joined
// by edges from the first to the last: the segment is a chain of edges up to the rounding of
// its crossing points. Empty when it is, else the problem.
std::string NearChainProblem(const Mesh25D& mesh, PlanarPoint a, PlanarPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  std::vector<std::pair<double, const Vertex25D*>> on;
  for (const Vertex25D* v : mesh.m_vertices) {
    const double along = ((v->x - a.x) * dx + (v->y - a.y) * dy) / length;
    const double beside = ((v->x - a.x) * dy - (v->y - a.y) * dx) / length;
    if (std::fabs(beside) < 1e-9 && along > -1e-9 && along < length + 1e-9) on.push_back({along, v});
  }
  std::sort(on.begin(), on.end());
  if (on.size() < 2 || on.front().first > 1e-9 || on.back().first < length - 1e-9) {
    return "the segment's ends are not vertices";
  }
  for (std::size_t i = 0; i + 1 < on.size(); ++i) {
    const Vertex25D* u = on[i].second;
    const Vertex25D* w = on[i + 1].second;
    const bool joined = std::any_of(mesh.m_edges.begin(), mesh.m_edges.end(), [&](const Edge25D* e) {
      return (e->m_start == u && e->m_end == w) || (e->m_start == w && e->m_end == u);
    });
    if (!joined) {
      return "no edge " + std::to_string(u->x) + " " + std::to_string(u->y) + " - " + std::to_string(w->x) +
             " " + std::to_string(w->y);
    }
  }
  return "";
}

double FaceAreas(const Mesh25D& mesh) {
  double area = 0;
  for (const Face25D* f : mesh.m_faces) {
    const Vertex25D &a = *f->m_v[0], &b = *f->m_v[1], &c = *f->m_v[2];
    area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  }
  return area;
}

struct LineCase {
  const char* name;
  PlanarLine line;
  std::int32_t outside;  // points left out
  std::int32_t draped;   // vertices a draped line adds
};

// Lines at elevation 0 (their heights are never read) across the square of a plane survey.
const LineCase kLines[] = {
    {"a line inside the hull", {{10, 20}, {45, 52.5}, {80, 61}}, 0, 3},
    {"a line leaving the hull", {{30, 30}, {62, 58}, {130, 75}}, 1, 3},
    {"a line crossing the hull twice", {{-20, 30}, {35, 42}, {60, 55}, {120, 70}}, 2, 4},
    {"a closed line", {{20, 20}, {70, 25}, {60, 80}, {20, 20}}, 0, 3},
    {"a line wholly outside", {{-30, -10}, {-5, 120}}, 2, 0},
};

// A plane with a 2D line across it: draped or soft, the grid is the plane everywhere in the
// hull, the faces still cover the square, and the pieces inside the hull are chains of edges.
TEST(TinDrape, LinesOnAPlaneLeaveThePlane) {
  const std::vector<InputVertex> points = Survey(Plane, 3);
  for (const LineCase& c : kLines) {
    for (const bool soft : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (soft ? ", soft" : ", draped"));
      SurfaceLines lines;
      (soft ? lines.soft : lines.draped).push_back(c.line);
      Mesh25D mesh;
      const Built built = Build(mesh, points, {}, lines, 5);
      EXPECT_EQ(built.drape.failed, 0);
      EXPECT_EQ(built.drape.outside, c.outside);
      EXPECT_EQ(built.drape.drapedVertices, soft ? 0 : c.draped);
      if (soft) {
        EXPECT_EQ(built.drape.softCrossings > 0, c.draped > 0);
      }
      EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::Strict), "");
      EXPECT_NEAR(FaceAreas(mesh), 100.0 * 100.0, 1e-6);
      std::size_t inside = 0;
      for (const auto& node : built.grid) {
        if (node->z == kNoData) continue;
        ++inside;
        ASSERT_NEAR(node->z, Plane(node->x, node->y), 1e-9) << "node " << node->x << " " << node->y;
      }
      EXPECT_EQ(inside, built.grid.size());  // the square is the hull
      for (const Vertex25D* v : mesh.m_vertices) EXPECT_NEAR(v->z, Plane(v->x, v->y), 1e-9);
      // The pieces inside the hull: from each point (or where the line enters) to the next.
      for (std::size_t i = 0; i + 1 < c.line.size(); ++i) {
        PlanarPoint a = c.line[i], b = c.line[i + 1];
        const auto clamp = [](PlanarPoint& p, PlanarPoint towards) {
          for (double* coordinate : {&p.x, &p.y}) {
            const double v = *coordinate, to = coordinate == &p.x ? towards.x : towards.y;
            if (v < 0 || v > 100) {
              const double edge = v < 0 ? 0.0 : 100.0;
              const double t = (edge - v) / (to - v);
              p = {p.x + t * (towards.x - p.x), p.y + t * (towards.y - p.y)};
            }
          }
        };
        if (std::max({a.x, a.y, b.x, b.y}) > 100 || std::min({a.x, a.y, b.x, b.y}) < 0) {
          if (c.draped == 0) continue;
          clamp(a, b);
          clamp(b, a);
        }
        EXPECT_EQ(NearChainProblem(mesh, a, b), "") << "piece " << i;
      }
    }
  }
}

// A hill with a draped line: the line's points take the heights of the TIN without it, and
// between them the surface along the line is linear.
TEST(TinDrape, DrapedLineIsLinearBetweenItsPoints) {
  const std::vector<InputVertex> points = Survey(Hill, 7);
  const PlanarLine line = {{8, 12}, {40, 30}, {52, 71}, {90, 88}};
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Mesh25D base;
    Build(base, points, {}, {}, seed);
    Mesh25D mesh;
    const Built built = Build(mesh, points, {}, SurfaceLines{{line}, {}}, seed);
    EXPECT_EQ(built.drape.failed, 0);
    EXPECT_EQ(built.drape.drapedVertices, 4);
    EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::Strict), "");
    std::vector<double> heights;
    for (const PlanarPoint& p : line) {
      const Vertex25D* v = VertexAt(mesh, p.x, p.y);
      ASSERT_NE(v, nullptr);
      EXPECT_NEAR(v->z, HeightAt(base, p.x, p.y), 1e-9);
      heights.push_back(v->z);
    }
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      for (double t = 0.05; t < 1.0; t += 0.1) {
        const double x = line[i].x + t * (line[i + 1].x - line[i].x);
        const double y = line[i].y + t * (line[i + 1].y - line[i].y);
        EXPECT_NEAR(HeightAt(mesh, x, y), heights[i] + t * (heights[i + 1] - heights[i]), 1e-9)
            << "piece " << i << " at " << t;
      }
    }
    // The hill is not linear between the points: the line changed the surface.
    EXPECT_GT(std::fabs(HeightAt(mesh, 46, 50.5) - HeightAt(base, 46, 50.5)), 0.01);
  }
}

// Soft lines on a hill, one crossing a hard line and each other: the grid is that of the TIN
// without them up to rounding, and every line is a chain of edges (the hard one too).
TEST(TinDrape, SoftLinesLeaveTheSurfaceAsItWas) {
  std::vector<InputVertex> points = Survey(Hill, 11);
  points.push_back({15, 80, Hill(15, 80)});
  points.push_back({85, 20, Hill(85, 20)});
  const auto a = static_cast<std::int32_t>(points.size() - 2);
  const std::vector<BreaklineSegment> hard = {{a, a + 1}};
  const std::vector<PlanarLine> soft = {
      {{5, 5}, {50, 48}, {95, 60}}, {{20, 95}, {30, 2}}, {{-10, 50}, {110, 52}}};
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Mesh25D base;
    const Built without = Build(base, points, hard, {}, seed, 1.5);
    Mesh25D mesh;
    const Built built = Build(mesh, points, hard, SurfaceLines{{}, soft}, seed, 1.5);
    EXPECT_EQ(built.drape.failed, 0);
    EXPECT_EQ(built.drape.outside, 2);
    EXPECT_GT(built.drape.softCrossings, 30);
    EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::Strict), "");
    ASSERT_EQ(built.grid.size(), without.grid.size());
    for (std::size_t i = 0; i < built.grid.size(); ++i) {
      ASSERT_NEAR(built.grid[i]->z, without.grid[i]->z, 1e-9)
          << "node " << built.grid[i]->x << " " << built.grid[i]->y;
    }
    // Every face of the soft TIN lies in a face of the TIN without the lines.
    for (const Face25D* f : mesh.m_faces) {
      const double cx = (f->m_v[0]->x + f->m_v[1]->x + f->m_v[2]->x) / 3;
      const double cy = (f->m_v[0]->y + f->m_v[1]->y + f->m_v[2]->y) / 3;
      ASSERT_NEAR(FaceHeightAt(*f, cx, cy), HeightAt(base, cx, cy), 1e-9);
    }
    EXPECT_EQ(NearChainProblem(mesh, {15, 80}, {85, 20}), "");
    EXPECT_EQ(NearChainProblem(mesh, {5, 5}, {50, 48}), "");
    EXPECT_EQ(NearChainProblem(mesh, {50, 48}, {95, 60}), "");
    EXPECT_EQ(NearChainProblem(mesh, {20, 95}, {30, 2}), "");
  }
}

// A draped line across a hard line meets it at a vertex with the hard line's height there,
// and both stay whole.
TEST(TinDrape, DrapedLineMeetsAHardLineAtItsHeight) {
  std::vector<InputVertex> points = Survey(Hill, 13);
  points.push_back({10, 50, 0});  // a hard line from 0 up to 40: unlike the hill
  points.push_back({90, 50, 40});
  const auto a = static_cast<std::int32_t>(points.size() - 2);
  const PlanarLine line = {{50, 10}, {50, 90}};
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Mesh25D mesh;
    const Built built = Build(mesh, points, {{a, a + 1}}, SurfaceLines{{line}, {}}, seed);
    EXPECT_EQ(built.counts.failed, 0);
    EXPECT_EQ(built.drape.failed, 0);
    EXPECT_EQ(built.drape.drapedVertices, 3);
    EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::Strict), "");
    const Vertex25D* crossing = VertexAt(mesh, 50, 50);
    ASSERT_NE(crossing, nullptr);
    EXPECT_NEAR(crossing->z, 20.0, 1e-9);
    EXPECT_EQ(NearChainProblem(mesh, {10, 50}, {90, 50}), "");
    EXPECT_EQ(NearChainProblem(mesh, {50, 10}, {50, 90}), "");
    EXPECT_NEAR(HeightAt(mesh, 30, 50), 10.0, 1e-9);  // the hard line as it was
  }
}

// Many random lines at survey offsets, crossing each other, hard lines and the hull, one of
// them drawn twice: draped or soft, every piece is made, the faces stay sound and cover the
// hull, and soft lines leave the grid as it was. The line sets are ones that met roundings
// onto an end of an edge, beside a breakline, and at the hull.
TEST(TinDrape, RandomLinesAtSurveyOffsets) {
  const double x0 = 500000, y0 = 5000000;
  std::vector<InputVertex> points = testing::RandomPoints(400, 21, x0, y0, 100);
  for (InputVertex& p : points) p.z = Hill(p.x - x0, p.y - y0);
  for (const unsigned lineSeed : {1u, 2u, 3u, 5u, 9u, 30u}) {
    std::mt19937_64 engine(lineSeed);
    const auto coordinate = [&](double origin) {
      return origin - 10 + static_cast<double>(engine() % 120000) / 1000.0;
    };
    std::vector<BreaklineSegment> hard;
    for (int k = 0; k < 6; ++k) {
      hard.push_back({static_cast<std::int32_t>(engine() % points.size()),
                      static_cast<std::int32_t>(engine() % points.size())});
    }
    std::vector<PlanarLine> lines;
    for (int k = 0; k < 12; ++k) {
      PlanarLine line;
      for (int j = 0; j < 4; ++j) line.push_back({coordinate(x0), coordinate(y0)});
      lines.push_back(line);
    }
    lines.push_back(lines.front());  // a line drawn twice
    for (const bool soft : {false, true}) {
      for (std::uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(::testing::Message()
                     << "lines " << lineSeed << (soft ? ", soft" : ", draped") << ", seed " << seed);
        SurfaceLines surfaceLines;
        (soft ? surfaceLines.soft : surfaceLines.draped) = lines;
        Mesh25D base;
        const Built without = Build(base, points, hard, {}, seed);
        Mesh25D mesh;
        const Built built = Build(mesh, points, hard, surfaceLines, seed);
        EXPECT_EQ(built.counts.failed, 0);
        EXPECT_EQ(built.drape.failed, 0);
        EXPECT_GT(built.drape.outside, 0);
        EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::Strict), "");
        EXPECT_NEAR(FaceAreas(mesh), FaceAreas(base), 1e-6);
        if (!soft) continue;
        // Up to rounding: far from the origin a node in one of the thin faces that a crossing
        // near a corner makes takes its plane's height a little off.
        ASSERT_EQ(built.grid.size(), without.grid.size());
        for (std::size_t i = 0; i < built.grid.size(); ++i) {
          ASSERT_NEAR(built.grid[i]->z, without.grid[i]->z, 1e-6) << "node " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace varnelo
