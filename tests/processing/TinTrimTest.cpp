// Trimming a finished TIN to boundary rings and of its long-sided faces, and the grid of
// what remains.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/Orientation.h"
#include "processing/Cleanup.h"
#include "processing/Grid.h"
#include "processing/MeshWalk.h"
#include "processing/Tin.h"
#include "processing/TinTrim.h"
#include "processing/Weld.h"

namespace varnelo {
namespace {

constexpr double kNoData = -9999.0;

double Plane(double x, double y) {
  return 2.0 * x + 3.0 * y + 1.0;
}

PointList LatticeOnPlane(int columns, int rows, double spacing) {
  PointList points;
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const double x = i * spacing;
      const double y = j * spacing;
      points.push_back(std::make_unique<Point25D>(Point25D{x, y, Plane(x, y)}));
    }
  }
  return points;
}

// A polygon on the plane; `repeatFirst` closes it by its last vertex instead of the flag.
std::unique_ptr<Polyline25D> Polygon(const std::string& layer, const std::vector<PlanarPoint>& corners,
                                     bool repeatFirst = false) {
  auto polyline = std::make_unique<Polyline25D>();
  polyline->m_layer = layer;
  for (const PlanarPoint& p : corners) polyline->AppendVertex({p.x, p.y, Plane(p.x, p.y)});
  if (repeatFirst) {
    polyline->AppendVertex(polyline->m_vertices.front());
  } else {
    polyline->m_closed = true;
  }
  return polyline;
}

std::vector<PlanarPoint> Square(double from, double to) {
  return {{from, from}, {to, from}, {to, to}, {from, to}};
}

// A TIN built as a Create builds it (welded, the rings as breaklines), cleaned up and trimmed.
struct TrimmedTin {
  Mesh25D mesh;
  std::unique_ptr<TinBuilder> builder;
  std::vector<BoundaryRing> rings;
  std::vector<std::array<std::array<double, 2>, 3>> before;  // the faces' corners before the trim
  TrimCounts counts;

  TrimmedTin(const PointList& points, const PolylineList& polylines, const std::vector<std::string>& layers,
             std::optional<double> maxEdge) {
    WeldPoints(mesh, 0.001, points, true);
    std::vector<std::int32_t> vertexOfPoint;
    WeldPolylinePoints(mesh, 0.001, polylines, true, vertexOfPoint);
    TinConstraints constraints;
    TrimRequest request;
    request.rings = BoundaryOnLayers(mesh, polylines, layers, vertexOfPoint, constraints.segments);
    request.maxEdge = maxEdge;
    rings = request.rings;
    NullProgressReporter progress;
    ConstraintCounts constraintCounts;
    builder = BuildConstrainedTin(mesh, progress, constraints, constraintCounts, 7u);
    CleanupTin(mesh, builder->Hierarchy(), progress);
    for (const Face25D* f : mesh.m_faces) {
      before.push_back(
          {{{f->m_v[0]->x, f->m_v[0]->y}, {f->m_v[1]->x, f->m_v[1]->y}, {f->m_v[2]->x, f->m_v[2]->y}}});
    }
    counts = TrimTin(mesh, request);
  }

  PointList Grid(Vector3 lowerLeft, Vector3 upperRight, double resolution, bool trimmed = true) const {
    GridRequest request;
    request.resolution = resolution;
    request.lowerLeft = lowerLeft;
    request.upperRight = upperRight;
    request.substituteZeroZ = false;
    request.noData = kNoData;
    request.trimmed = trimmed;
    GridResults results;
    NullProgressReporter progress;
    EXPECT_TRUE(CreateGrid(mesh, builder->Hierarchy(), request, results, progress));
    return std::move(results.points);
  }
};

double Area(const Face25D& f) {
  const Vertex25D& a = *f.m_v[0];
  const Vertex25D& b = *f.m_v[1];
  const Vertex25D& c = *f.m_v[2];
  return 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// Faces numbered by their place, and no side names a face that is not listed: a walk across
// sides (contours) stays on the faces that remain.
std::string ListProblem(const Mesh25D& mesh) {
  for (std::size_t i = 0; i < mesh.m_faces.size(); ++i) {
    const Face25D* f = mesh.m_faces[i];
    if (f->m_index != static_cast<std::int32_t>(i)) return "face " + std::to_string(i) + " misnumbered";
    for (const Edge25D* e : f->m_e) {
      if (e->m_leftFace != f && e->m_rightFace != f)
        return "a side of face " + std::to_string(i) + " lost it";
      const Face25D* beyond = FaceAcross(*e, f);
      if (beyond != nullptr && !IsListedFace(mesh, beyond))
        return "face " + std::to_string(i) + " has a removed neighbour";
    }
  }
  return {};
}

// Where a point lies against the rings, worked out here apart from BoundaryRegion: on a ring,
// or inside by the parity of the rings' crossings of a ray to the right.
enum class Place { Out, On, In };
Place PlaceOf(const std::vector<BoundaryRing>& rings, double x, double y) {
  bool inside = false;
  for (const BoundaryRing& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const PlanarPoint a = ring[i];
      const PlanarPoint b = ring[(i + 1) % ring.size()];
      if (Orientation(a.x, a.y, b.x, b.y, x, y) == 0 && std::min(a.x, b.x) <= x && x <= std::max(a.x, b.x) &&
          std::min(a.y, b.y) <= y && y <= std::max(a.y, b.y))
        return Place::On;
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
  }
  return inside ? Place::In : Place::Out;
}

// A site outline with a building (a hole) and a courtyard in it (an island), off the points'
// lattice so that the rings cross the TIN's edges everywhere; a ring on another layer and an
// open line on the boundary layer bound nothing.
PolylineList SiteWithHoleAndIsland() {
  PolylineList polylines;
  polylines.push_back(Polygon("SITE", Square(0.5, 9.5)));
  polylines.push_back(Polygon("SITE", Square(2.5, 6.5), true));
  polylines.push_back(Polygon("SITE", Square(3.5, 5.5)));
  polylines.push_back(Polygon("OTHER", Square(7.25, 8.75)));
  auto open = std::make_unique<Polyline25D>();
  open->m_layer = "SITE";
  for (const PlanarPoint p : {PlanarPoint{1.25, 1.25}, PlanarPoint{8.75, 1.75}, PlanarPoint{8.25, 8.25}})
    open->AppendVertex({p.x, p.y, Plane(p.x, p.y)});
  polylines.push_back(std::move(open));
  return polylines;
}

TEST(TinTrim, BoundaryWithHoleAndIslandKeepsTheRegionsFaces) {
  const PointList points = LatticeOnPlane(11, 11, 1.0);
  TrimmedTin tin(points, SiteWithHoleAndIsland(), {"SITE"}, std::nullopt);
  ASSERT_EQ(tin.rings.size(), 3u);
  EXPECT_EQ(ListProblem(tin.mesh), "");
  EXPECT_EQ(tin.counts.trimmed, 0);
  EXPECT_EQ(tin.counts.boundaryRemoved,
            static_cast<std::int64_t>(tin.before.size() - tin.mesh.m_faces.size()));
  double area = 0.0;
  for (const Face25D* f : tin.mesh.m_faces) {
    area += Area(*f);
    const double cx = (f->m_v[0]->x + f->m_v[1]->x + f->m_v[2]->x) / 3.0;
    const double cy = (f->m_v[0]->y + f->m_v[1]->y + f->m_v[2]->y) / 3.0;
    EXPECT_EQ(PlaceOf(tin.rings, cx, cy), Place::In) << cx << " " << cy;
  }
  // The outline's 81 less the building's 16 plus the courtyard's 4.
  EXPECT_NEAR(area, 81.0 - 16.0 + 4.0, 1e-9);
}

TEST(TinTrim, GridNodesOutsideTheRemainingFacesGetNoData) {
  const PointList points = LatticeOnPlane(11, 11, 1.0);
  TrimmedTin tin(points, SiteWithHoleAndIsland(), {"SITE"}, std::nullopt);
  // Nodes every 0.25 from -1: many lie on the rings, which count as inside.
  const PointList grid = tin.Grid({-1, -1, 0}, {11, 11, 0}, 0.25);
  ASSERT_EQ(grid.size(), 48u * 48u);
  int on = 0, in = 0, out = 0;
  for (const auto& node : grid) {
    SCOPED_TRACE(::testing::Message() << node->x << " " << node->y);
    const Place place = PlaceOf(tin.rings, node->x, node->y);
    if (place == Place::Out) {
      ++out;
      EXPECT_EQ(node->z, kNoData);
    } else {
      ++(place == Place::On ? on : in);
      EXPECT_NEAR(node->z, Plane(node->x, node->y), 1e-9);
    }
  }
  EXPECT_GT(on, 100);
  EXPECT_GT(in, 0);
  EXPECT_GT(out, 0);
}

struct LongSideCase {
  const char* name;
  std::vector<std::array<double, 2>> points;
  double maxEdge;
  std::int64_t trimmed;
};

std::vector<std::array<double, 2>> Lattice(int columns, int rows) {
  std::vector<std::array<double, 2>> points;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) points.push_back({double(i), double(j)});
  return points;
}

std::vector<std::array<double, 2>> WithOutlier() {
  std::vector<std::array<double, 2>> points = Lattice(3, 3);
  points.push_back({20.0, 1.0});
  return points;
}

const LongSideCase kLongSideCases[] = {
    {"DiagonalsWithinTheLimit", Lattice(5, 4), 1.5, 0},
    {"DiagonalsBeyondTheLimit", Lattice(5, 4), 1.2, 24},
    {"SideEqualToTheLimitStays", {{0, 0}, {3, 0}, {0, 4}}, 5.0, 0},
    {"SideJustBeyondTheLimitGoes", {{0, 0}, {3, 0}, {0, 4}}, 4.999, 1},
    {"ThinFacesToAnOutlier", WithOutlier(), 5.0, 2},
    {"HoleInTheMiddle",
     {{0, 0}, {4, 0}, {8, 0}, {0, 4}, {8, 4}, {0, 8}, {4, 8}, {8, 8}, {1, 1}, {7, 1}, {1, 7}, {7, 7}},
     5.0,
     6},
};

class LongSides : public ::testing::TestWithParam<LongSideCase> {};

TEST_P(LongSides, FacesWithASideBeyondTheLimitGo) {
  const LongSideCase& c = GetParam();
  PointList points;
  for (const auto& p : c.points)
    points.push_back(std::make_unique<Point25D>(Point25D{p[0], p[1], Plane(p[0], p[1])}));
  TrimmedTin tin(points, {}, {}, c.maxEdge);
  EXPECT_EQ(tin.counts.trimmed, c.trimmed);
  EXPECT_EQ(tin.counts.boundaryRemoved, 0);
  EXPECT_EQ(ListProblem(tin.mesh), "");
  // Exactly the faces with a longer side went, the others stayed in their order.
  std::size_t next = 0;
  for (const auto& corners : tin.before) {
    double longest = 0.0;
    for (std::size_t k = 0; k < 3; ++k) {
      const auto& a = corners[k];
      const auto& b = corners[(k + 1) % 3];
      longest = std::max(longest, std::hypot(b[0] - a[0], b[1] - a[1]));
    }
    if (longest > c.maxEdge) continue;
    ASSERT_LT(next, tin.mesh.m_faces.size());
    EXPECT_EQ(tin.mesh.m_faces[next]->m_v[0]->x, corners[0][0]);
    EXPECT_EQ(tin.mesh.m_faces[next]->m_v[0]->y, corners[0][1]);
    ++next;
  }
  EXPECT_EQ(next, tin.mesh.m_faces.size());
}

INSTANTIATE_TEST_SUITE_P(TinTrim, LongSides, ::testing::ValuesIn(kLongSideCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(TinTrim, GridNodesInLongSidedFacesGetNoDataButTheirSharedSideStays) {
  PointList points;
  for (const auto& p : WithOutlier())
    points.push_back(std::make_unique<Point25D>(Point25D{p[0], p[1], Plane(p[0], p[1])}));
  TrimmedTin tin(points, {}, {}, 5.0);
  const PointList grid = tin.Grid({0, 0, 0}, {21, 2.5, 0}, 0.5);
  int kept = 0;
  for (const auto& node : grid) {
    SCOPED_TRACE(::testing::Message() << node->x << " " << node->y);
    if (node->x <= 2.0 && node->y <= 2.0) {
      ++kept;
      EXPECT_NEAR(node->z, Plane(node->x, node->y), 1e-9);
    } else {
      EXPECT_EQ(node->z, kNoData);
    }
  }
  EXPECT_EQ(kept, 25);
}

TEST(TinTrim, ARequestThatRemovesNothingChangesNothing) {
  const PointList points = LatticeOnPlane(6, 5, 1.5);
  TrimmedTin tin(points, {}, {}, std::nullopt);
  const std::uint64_t revision = tin.mesh.Revision();
  TrimRequest request;
  request.maxEdge = 100.0;
  const TrimCounts counts = TrimTin(tin.mesh, request);
  EXPECT_EQ(counts.trimmed, 0);
  EXPECT_EQ(tin.mesh.Revision(), revision);
  EXPECT_EQ(tin.mesh.m_faces.size(), tin.before.size());
  // The trimmed grid's rule and the hull's rule agree on an untrimmed TIN, node for node,
  // inside, outside and on the outline.
  const PointList listed = tin.Grid({-1, -1, 0}, {9, 7, 0}, 0.75);
  const PointList hull = tin.Grid({-1, -1, 0}, {9, 7, 0}, 0.75, false);
  ASSERT_EQ(listed.size(), hull.size());
  int outside = 0;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i]->z, hull[i]->z) << listed[i]->x << " " << listed[i]->y;
    outside += hull[i]->z == kNoData ? 1 : 0;
  }
  EXPECT_GT(outside, 0);
}

TEST(TinTrim, RingsTakeTheWeldedPositionsAndDropRepeatedCorners) {
  Mesh25D mesh;
  PointList points;
  points.push_back(std::make_unique<Point25D>(Point25D{0.0, 0.0, 5.0}));
  WeldPoints(mesh, 0.01, points, true);
  PolylineList polylines;
  // The first corner welds onto the point; the third and fourth weld into one.
  polylines.push_back(Polygon("B", {{0.004, 0.003}, {10, 0}, {10, 10}, {10.005, 10.001}, {0, 10}}));
  polylines.push_back(Polygon("B", {{20, 20}, {21, 20}}));  // two corners: no ring
  std::vector<std::int32_t> vertexOfPoint;
  WeldPolylinePoints(mesh, 0.01, polylines, true, vertexOfPoint);
  std::vector<BreaklineSegment> segments;
  const std::vector<BoundaryRing> rings = BoundaryOnLayers(mesh, polylines, {"B"}, vertexOfPoint, segments);
  ASSERT_EQ(rings.size(), 1u);
  const BoundaryRing expected = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  ASSERT_EQ(rings[0].size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(rings[0][i].x, expected[i].x);
    EXPECT_EQ(rings[0][i].y, expected[i].y);
  }
  // Every side, the closing one included, is a breakline (the one of no length among them).
  EXPECT_EQ(segments.size(), 5u);
  EXPECT_EQ(mesh.m_vertices[static_cast<std::size_t>(segments.front()[0])]->z, 5.0);
}

}  // namespace
}  // namespace varnelo
