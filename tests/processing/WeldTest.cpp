/*
 * Runs point welding and then polyline welding on one mesh and checks the vertices that remain.
 * The first part feeds generated inputs to both the tested functions and a reference
 * implementation and compares the two meshes bit for bit. The second part uses small inputs whose
 * vertices, extents, point-to-vertex map and breakline segments are written out by hand. The call
 * order matters throughout: the polyline step welds onto the vertices the point step left in the
 * same mesh, so swapping the two would change which point survives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "processing/Breaklines.h"
#include "processing/Weld.h"
#include "tests/processing/WeldReference.h"

namespace varnelo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Owns its points and polylines through unique pointers, so an input is moved and never copied.
// Both implementations therefore read the very same objects in a comparison.
struct Input {
  PointList points;
  PolylineList polylines;
};

void AddPoint(Input& in, double x, double y, double z) {
  in.points.push_back(std::make_unique<Point25D>(Point25D{x, y, z}));
}

std::unique_ptr<Polyline25D> MakePolyline(std::vector<Vector3> vertices, const char* layer = "0") {
  auto p = std::make_unique<Polyline25D>();
  p->m_vertices = std::move(vertices);
  p->m_layer = layer;
  return p;
}

// Moves the second half of the points into polylines of 0 to 9 vertices, so that both
// operations and the hand-over between them are exercised.
void SplitIntoPolylines(Input& in, std::mt19937& rng) {
  // Integer division leaves the odd point to the polylines: 990 points keep 495, and 5 points keep
  // 2.
  const std::size_t keep = in.points.size() / 2;
  std::uniform_int_distribution<int> length(0, 9);
  std::size_t i = keep;
  while (i < in.points.size()) {
    std::vector<Vector3> vertices;
    // A drawn length of 0 adds an empty polyline and leaves i where it is. The last polyline is
    // cut short when the points run out.
    for (int n = length(rng); n > 0 && i < in.points.size(); --n, ++i) {
      const Point25D& p = *in.points[i];
      vertices.push_back(Vector3{p.x, p.y, p.z});
    }
    in.polylines.push_back(MakePolyline(std::move(vertices)));
  }
  // Shrinking destroys the moved half, so it has to follow the loop that still reads those points.
  in.points.resize(keep);
}

// Comparing the bits treats a NaN as equal to the same NaN and tells +0 from -0. The == operator
// would do the opposite in both cases.
bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void ExpectSameMesh(const Mesh25D& actual, const Mesh25D& expected) {
  // A failed ASSERT leaves only this helper, which is enough to keep the loop from indexing past
  // the shorter list. The caller goes on with its next pass.
  ASSERT_EQ(actual.m_vertices.size(), expected.m_vertices.size());
  for (std::size_t i = 0; i < actual.m_vertices.size(); ++i) {
    const Vertex25D& a = *actual.m_vertices[i];
    const Vertex25D& e = *expected.m_vertices[i];
    ASSERT_TRUE(SameBits(a.x, e.x) && SameBits(a.y, e.y) && SameBits(a.z, e.z))
        << "vertex " << i << ": (" << a.x << ", " << a.y << ", " << a.z << ") expected (" << e.x << ", "
        << e.y << ", " << e.z << ")";
    ASSERT_EQ(a.m_index, static_cast<std::int32_t>(i));
  }
  EXPECT_TRUE(SameBits(actual.m_minX, expected.m_minX)) << actual.m_minX << " vs " << expected.m_minX;
  EXPECT_TRUE(SameBits(actual.m_minY, expected.m_minY)) << actual.m_minY << " vs " << expected.m_minY;
  EXPECT_TRUE(SameBits(actual.m_minZ, expected.m_minZ)) << actual.m_minZ << " vs " << expected.m_minZ;
  EXPECT_TRUE(SameBits(actual.m_maxX, expected.m_maxX)) << actual.m_maxX << " vs " << expected.m_maxX;
  EXPECT_TRUE(SameBits(actual.m_maxY, expected.m_maxY)) << actual.m_maxY << " vs " << expected.m_maxY;
  EXPECT_TRUE(SameBits(actual.m_maxZ, expected.m_maxZ)) << actual.m_maxZ << " vs " << expected.m_maxZ;
}

// ---- Generators of input sets (fixed seeds) ----

Input RandomUniform(std::mt19937& rng) {
  Input in;
  std::uniform_real_distribution<double> xy(0.0, 40.0), z(-5.0, 5.0);
  // Both welds later read the same Input, so the comparison does not depend on the order in which
  // the three arguments draw from rng.
  for (int i = 0; i < 3000; ++i) AddPoint(in, xy(rng), xy(rng), z(rng));
  return in;
}

Input Clustered(std::mt19937& rng) {
  Input in;
  // Offsets of up to 0.2 spread a cluster over 0.4 in each axis. At the tolerance of 0.1 used for
  // this input a cluster is wider than one weld, so several of its points can survive.
  std::uniform_real_distribution<double> centre(0.0, 1000.0), offset(-0.2, 0.2), z(0.0, 100.0);
  for (int c = 0; c < 100; ++c) {
    const double cx = centre(rng), cy = centre(rng);
    for (int i = 0; i < 30; ++i) AddPoint(in, cx + offset(rng), cy + offset(rng), z(rng));
  }
  // The first point offered is the one that stays, so mixing the clusters makes the result depend
  // on list order rather than on neat groups.
  std::shuffle(in.points.begin(), in.points.end(), rng);
  return in;
}

// Points on the lattice of multiples of the tolerance: neighbours exactly (or, after
// rounding, almost exactly) one tolerance apart, plus the next doubles on either side.
Input GridAligned(std::mt19937& rng, double step) {
  Input in;
  for (int i = 0; i < 30; ++i) {
    for (int j = 0; j < 30; ++j) AddPoint(in, i * step, j * step, i + j);
  }
  for (int i = 0; i < 30; ++i) {
    const double x = i * step;
    // These two points sit one double to the right and left of a lattice point in x. The third has
    // its y one double short of x + step, just under a full step above the diagonal point (x, x).
    AddPoint(in, std::nextafter(x, kInf), x, 1.0);
    AddPoint(in, std::nextafter(x, -kInf), x, 2.0);
    AddPoint(in, x, std::nextafter(x + step, -kInf), 3.0);
  }
  std::shuffle(in.points.begin(), in.points.end(), rng);
  return in;
}

Input Duplicates(std::mt19937& rng) {
  Input in;
  std::uniform_real_distribution<double> xy(0.0, 100.0);
  for (int i = 0; i < 200; ++i) {
    const double x = xy(rng), y = xy(rng);
    // The ten copies differ only in z, from 0 to 9, so the z of a survivor shows which copy came
    // first after the shuffle.
    for (int k = 0; k < 10; ++k) AddPoint(in, x, y, k);
  }
  std::shuffle(in.points.begin(), in.points.end(), rng);
  return in;
}

Input NonFinite(std::mt19937& rng) {
  Input in;
  std::uniform_real_distribution<double> xy(0.0, 2.0);
  const double specials[] = {kNaN, kInf, -kInf};
  std::uniform_int_distribution<int> pick(0, 9);
  for (int i = 0; i < 2000; ++i) {
    double x = xy(rng), y = xy(rng), z = xy(rng);
    const int k = pick(rng);
    // The draw k splits the points: 0 to 2 put NaN, +inf or -inf into x, 3 and 4 put NaN or +inf
    // into y, 5 puts NaN into z, and 6 to 9 leave the point finite.
    if (k < 3) x = specials[k];
    if (k == 3 || k == 4) y = specials[k - 3];
    if (k == 5) z = kNaN;
    AddPoint(in, x, y, z);
  }
  // Two equal infinite points: inf - inf is NaN, so a difference test and an equality test
  // disagree about them.
  AddPoint(in, kInf, kInf, 0.0);
  AddPoint(in, kInf, kInf, 0.0);
  // The coordinates are finite, but their difference of 3.4e308 exceeds the double range and
  // becomes infinite.
  AddPoint(in, 1.7e308, -1.7e308, 0.0);
  AddPoint(in, -1.7e308, 1.7e308, 0.0);
  return in;
}

// Survey coordinates with near-duplicates just inside and just outside the tolerance.
Input SurveyOffset(std::mt19937& rng) {
  Input in;
  std::uniform_real_distribution<double> dx(0.0, 30.0), near(-0.0011, 0.0011), z(100.0, 200.0);
  for (int i = 0; i < 2500; ++i) {
    const double x = 500000.0 + dx(rng), y = 5000000.0 + dx(rng);
    AddPoint(in, x, y, z(rng));
    // The offset range reaches slightly past the tolerance of 0.001, so a companion point may fall
    // on either side of it, separately in x and in y.
    if (i % 3 == 0) AddPoint(in, x + near(rng), y + near(rng), z(rng));
  }
  std::shuffle(in.points.begin(), in.points.end(), rng);
  return in;
}

// Survey coordinates on the millimetre lattice, where the cell of a coordinate and the
// rounded difference of two coordinates disagree most often.
Input SurveyLattice(std::mt19937& rng) {
  Input in;
  std::uniform_int_distribution<int> k(0, 60);
  std::uniform_int_distribution<int> ulps(-2, 2);
  for (int i = 0; i < 3000; ++i) {
    double x = 500000.0 + k(rng) * 0.001, y = 5000000.0 + k(rng) * 0.001;
    // A draw of 0 or less skips this loop, so x moves up by 0 to 2 doubles. The next loop moves y
    // down in the same way, which puts coordinates on both sides of the lattice values.
    for (int u = ulps(rng); u > 0; --u) x = std::nextafter(x, kInf);
    for (int u = ulps(rng); u < 0; ++u) y = std::nextafter(y, -kInf);
    AddPoint(in, x, y, i);
  }
  return in;
}

// The name becomes part of the gtest test name, so it must be unique and hold only letters, digits
// and underscores.
struct Case {
  const char* name;
  std::function<Input(std::mt19937&)> make;
  double tolerance;
  bool weld = true;
};

// GridAligned gets the row's tolerance as its step, so neighbours sit right at the weld limit. A
// step of 0.25 is exact in binary and its multiples too, while 0.1 and 0.001 are rounded. The
// later rows cover welding switched off and tolerances that are zero, negative, NaN, infinite,
// huge or far below the spacing of the coordinates.
const Case kCases[] = {
    {"RandomUniform", RandomUniform, 0.5},
    {"RandomUniformTinyTolerance", RandomUniform, 1e-9},
    {"Clustered", Clustered, 0.1},
    {"GridAlignedDecimalStep", [](std::mt19937& r) { return GridAligned(r, 0.1); }, 0.1},
    {"GridAlignedBinaryStep", [](std::mt19937& r) { return GridAligned(r, 0.25); }, 0.25},
    {"GridAlignedMillimetre", [](std::mt19937& r) { return GridAligned(r, 0.001); }, 0.001},
    {"Duplicates", Duplicates, 0.001},
    {"NonFinite", NonFinite, 0.3},
    {"SurveyOffset", SurveyOffset, 0.001},
    {"SurveyLattice", SurveyLattice, 0.001},
    {"WeldOff", Duplicates, 0.001, false},
    {"ZeroTolerance", Duplicates, 0.0},
    {"NegativeTolerance", Duplicates, -1.0},
    {"NaNTolerance", Duplicates, kNaN},
    {"InfiniteTolerance", NonFinite, kInf},
    {"HugeTolerance", NonFinite, 1e300},
    {"SubnormalTolerance", SurveyLattice, 5e-324},
    {"ToleranceTinyForSurveyCoordinates", SurveyLattice, 1e-300},
};

// Named by its row; keeps gtest from dumping the case's bytes into every test label.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class WeldMatchesReference : public testing::TestWithParam<Case> {};

TEST_P(WeldMatchesReference, VertexListsAndExtentsAgree) {
  const Case& c = GetParam();
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "points and polylines" : "points only");
    // Seeding again in each pass gives the split pass the same points as the unsplit one, so a
    // failure in only one of them points at the polyline step.
    std::mt19937 rng(20240607);
    Input in = c.make(rng);
    if (split) SplitIntoPolylines(in, rng);

    Mesh25D actual, expected;
    WeldPoints(actual, c.tolerance, in.points, c.weld);
    WeldPolylinePoints(actual, c.tolerance, in.polylines, c.weld);
    reference::WeldPoints(expected, c.tolerance, in.points, c.weld);
    reference::WeldPolylinePoints(expected, c.tolerance, in.polylines, c.weld);
    ExpectSameMesh(actual, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, WeldMatchesReference, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

// ---- Behaviour on small hand-made inputs ----

void ExpectVertices(const Mesh25D& mesh, const std::vector<Vector3>& expected) {
  // The values below are compared with EXPECT_EQ, which takes +0 and -0 as equal and fails for
  // NaN, so expected lists must hold finite numbers.
  ASSERT_EQ(mesh.m_vertices.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_EQ(mesh.m_vertices[i]->x, expected[i].x);
    EXPECT_EQ(mesh.m_vertices[i]->y, expected[i].y);
    EXPECT_EQ(mesh.m_vertices[i]->z, expected[i].z);
    EXPECT_EQ(mesh.m_vertices[i]->m_index, static_cast<std::int32_t>(i));
  }
}

struct SmallCase {
  const char* name;
  std::vector<Vector3> points;
  std::vector<std::vector<Vector3>> polylines;
  double tolerance;
  bool weld;
  std::vector<Vector3> expected;
};

// In SurvivorsOnlyNotTransitive, 0.0008 welds onto 0. Then 0.0016 is measured against the kept 0
// only, not against the dropped 0.0008, and stays. SquareNotCircle is 0.0009 away in each axis,
// about 0.00127 in a straight line, and still welds, so the limit applies per axis. The
// exact-tolerance rows use 0.5 and 0.25 because those differences carry no rounding.
const SmallCase kSmallCases[] = {
    {"NothingOffered", {}, {}, 0.001, true, {}},
    {"EqualPlanPositionKeepsFirstZ", {{1, 1, 5}, {1, 1, 7}}, {}, 0.001, true, {{1, 1, 5}}},
    {"SurvivorsOnlyNotTransitive",
     {{0, 0, 1}, {0.0008, 0, 2}, {0.0016, 0, 3}},
     {},
     0.001,
     true,
     {{0, 0, 1}, {0.0016, 0, 3}}},
    {"ExactToleranceInXIsNotWelded", {{0, 0, 0}, {0.5, 0, 1}}, {}, 0.5, true, {{0, 0, 0}, {0.5, 0, 1}}},
    {"ExactToleranceInYIsNotWelded", {{2, 3, 0}, {2, 3.25, 1}}, {}, 0.25, true, {{2, 3, 0}, {2, 3.25, 1}}},
    {"SquareNotCircle", {{0, 0, 0}, {0.0009, 0.0009, 1}}, {}, 0.001, true, {{0, 0, 0}}},
    {"FarInZStillWelded", {{3, 4, 0}, {3.0005, 4.0005, 1e6}}, {}, 0.001, true, {{3, 4, 0}}},
    {"WeldOffKeepsEverything",
     {{1, 1, 1}, {1, 1, 2}},
     {{{1, 1, 3}, {1, 1, 4}}, {}, {{1, 1, 5}}},
     0.001,
     false,
     {{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 1, 4}, {1, 1, 5}}},
    {"PolylinePointOnLoadedPoint",
     {{10, 10, 1}},
     {{{10, 10, 9}, {11, 10, 9}}},
     0.001,
     true,
     {{10, 10, 1}, {11, 10, 9}}},
    {"ClosedPolylineRepeatAddsNothing",
     {},
     {{{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}, {0, 0, 2}}},
     0.001,
     true,
     {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}}},
    {"EmptyPolylineSkipped", {}, {{}, {{5, 5, 5}}, {}}, 0.001, true, {{5, 5, 5}}},
    {"LaterPolylineWeldsOntoEarlierOne",
     {},
     {{{0, 0, 1}}, {{0.0001, 0, 2}, {7, 7, 2}}},
     0.001,
     true,
     {{0, 0, 1}, {7, 7, 2}}},
};

TEST(Weld, SmallCases) {
  for (const SmallCase& c : kSmallCases) {
    SCOPED_TRACE(c.name);
    Input in;
    for (const Vector3& p : c.points) AddPoint(in, p.x, p.y, p.z);
    for (const auto& vertices : c.polylines) in.polylines.push_back(MakePolyline(vertices));
    Mesh25D mesh;
    WeldPoints(mesh, c.tolerance, in.points, c.weld);
    WeldPolylinePoints(mesh, c.tolerance, in.polylines, c.weld);
    ExpectVertices(mesh, c.expected);

    // Welding only reads the polylines.
    ASSERT_EQ(in.polylines.size(), c.polylines.size());
    for (std::size_t i = 0; i < c.polylines.size(); ++i) {
      EXPECT_EQ(in.polylines[i]->m_vertices.size(), c.polylines[i].size());
    }
  }
}

TEST(Weld, NothingOfferedKeepsResetExtents) {
  Mesh25D mesh;
  // Both calls get empty lists, so the extents must still hold the reset values rather than zeros
  // or the limits of some point.
  WeldPoints(mesh, 0.001, PointList{}, true);
  WeldPolylinePoints(mesh, 0.001, PolylineList{}, true);
  EXPECT_TRUE(mesh.m_vertices.empty());
  EXPECT_EQ(mesh.m_minX, Mesh25D::kResetMin);
  EXPECT_EQ(mesh.m_minZ, Mesh25D::kResetMin);
  EXPECT_EQ(mesh.m_maxY, Mesh25D::kResetMax);
  EXPECT_EQ(mesh.m_maxZ, Mesh25D::kResetMax);
}

TEST(Weld, ExtentsCoverKeptVerticesOnly) {
  Input in;
  AddPoint(in, 2, 3, 4);
  AddPoint(in, 2.0005, 2.9995, -100);  // dropped: its Z must not reach the extents
  AddPoint(in, -1, 8, 1);
  in.polylines.push_back(MakePolyline({{5, -2, 9}}));
  Mesh25D mesh;
  WeldPoints(mesh, 0.001, in.points, true);
  WeldPolylinePoints(mesh, 0.001, in.polylines, true);
  // The point (-1, 8, 1) sets minX, maxY and minZ, and the polyline vertex (5, -2, 9) sets maxX,
  // minY and maxZ. Both steps must therefore widen the same extents.
  EXPECT_EQ(mesh.m_minX, -1);
  EXPECT_EQ(mesh.m_minY, -2);
  EXPECT_EQ(mesh.m_minZ, 1);
  EXPECT_EQ(mesh.m_maxX, 5);
  EXPECT_EQ(mesh.m_maxY, 8);
  EXPECT_EQ(mesh.m_maxZ, 9);
}

// Breaklines name the vertices their points became: a point welded away names the earlier
// vertex that took its place, and only the polylines of the chosen layers give segments.
TEST(Weld, PolylinePointsMapToTheirVertices) {
  Input in;
  AddPoint(in, 0, 0, 1);
  AddPoint(in, 10, 0, 2);
  in.polylines.push_back(MakePolyline({{0.0004, 0, 5}, {5, 5, 5}, {10, 0.0002, 5}}, "Kerb"));
  in.polylines.push_back(MakePolyline({{5, 5.0001, 7}, {7, 7, 7}}, "Ditch"));
  in.polylines.push_back(MakePolyline({{1, 1, 0}, {2, 2, 0}}, "kerb"));
  struct MapCase {
    bool weld;
    std::vector<std::int32_t> vertexOfPoint;
    std::vector<BreaklineSegment> kerbAndDitch;
  };
  // With welding, the points of the first polyline become vertices 0, 2 and 1, because two of them
  // lie on loaded points. The point at 5.0001 joins vertex 2, and the rest get 3, 4 and 5. Without
  // welding, the seven polyline points simply follow the two loaded vertices as 2 to 8.
  const MapCase cases[] = {
      {true, {0, 2, 1, 2, 3, 4, 5}, {{0, 2}, {2, 1}, {2, 3}}},
      {false, {2, 3, 4, 5, 6, 7, 8}, {{2, 3}, {3, 4}, {5, 6}}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.weld ? "welding" : "not welding");
    Mesh25D mesh;
    WeldPoints(mesh, 0.001, in.points, c.weld);
    std::vector<std::int32_t> vertexOfPoint;
    // The map is flat: one entry per polyline vertex, running through the polylines in order.
    // Loaded points have no entry, although they take the first vertex numbers.
    WeldPolylinePoints(mesh, 0.001, in.polylines, c.weld, vertexOfPoint);
    EXPECT_EQ(vertexOfPoint, c.vertexOfPoint);
    // The layers are asked for as Ditch, Kerb, yet the segments come in polyline order with Kerb
    // first.
    EXPECT_EQ(BreaklinesOnLayers(in.polylines, {"Ditch", "Kerb"}, vertexOfPoint).segments, c.kerbAndDitch);
  }
}

// The layers a user can name and the named ones that give no breakline: byte for byte, so
// "kerb" is no name of "Kerb", and each layer is listed once, where it first appears.
TEST(Weld, LayerNamesForBreaklines) {
  Input in;
  in.polylines.push_back(MakePolyline({{0, 0, 0}, {1, 0, 0}}, "Kerb"));
  in.polylines.push_back(MakePolyline({{0, 1, 0}, {1, 1, 0}}, "Ditch"));
  in.polylines.push_back(MakePolyline({{0, 2, 0}, {1, 2, 0}}, "Kerb"));
  in.polylines.push_back(MakePolyline({{0, 3, 0}}, ""));
  EXPECT_EQ(PolylineLayers(in.polylines), (std::vector<std::string>{"Kerb", "Ditch", ""}));
  // The answer keeps the order of the names asked for, not that of the polylines.
  EXPECT_EQ(LayersWithoutPolylines(in.polylines, {"kerb", "Ditch", "Wall", "Kerb"}),
            (std::vector<std::string>{"kerb", "Wall"}));
  EXPECT_TRUE(LayersWithoutPolylines(in.polylines, {"Kerb", ""}).empty());
  EXPECT_EQ(LayersWithoutPolylines({}, {"Kerb"}), std::vector<std::string>{"Kerb"});
  EXPECT_TRUE(PolylineLayers({}).empty());
}

TEST(Weld, ExtentsChangeOnlyOnStrictlyBeyondValues) {
  // +0 and -0 compare equal: the first one stays in every extent.
  Input in;
  AddPoint(in, 0.0, -0.0, 0.0);
  AddPoint(in, -0.0, 0.0, -0.0);
  Mesh25D mesh;
  // Welding is off so that the second point, which has an equal position, also becomes a vertex
  // and reaches the extents.
  WeldPoints(mesh, 0.001, in.points, false);
  ASSERT_EQ(mesh.m_vertices.size(), 2u);
  EXPECT_FALSE(std::signbit(mesh.m_minX));
  EXPECT_FALSE(std::signbit(mesh.m_maxX));
  EXPECT_TRUE(std::signbit(mesh.m_minY));
  EXPECT_TRUE(std::signbit(mesh.m_maxY));
  EXPECT_FALSE(std::signbit(mesh.m_minZ));
  EXPECT_FALSE(std::signbit(mesh.m_maxZ));
}

TEST(Weld, NaNPointsAlwaysBecomeVerticesAndLeaveExtents) {
  Input in;
  AddPoint(in, 1, 1, 1);
  AddPoint(in, kNaN, 1, 1);
  AddPoint(in, kNaN, 1, 1);
  AddPoint(in, 1, kNaN, 1);
  AddPoint(in, 1, 1, kNaN);  // Z is not compared: welded onto the first point
  Mesh25D mesh;
  WeldPoints(mesh, 0.001, in.points, true);
  // A comparison with NaN is false, so a point with NaN in x or y is within tolerance of nothing,
  // not even of its own duplicate. Four of the five points remain.
  ASSERT_EQ(mesh.m_vertices.size(), 4u);
  EXPECT_TRUE(std::isnan(mesh.m_vertices[1]->x));
  EXPECT_TRUE(std::isnan(mesh.m_vertices[2]->x));
  EXPECT_TRUE(std::isnan(mesh.m_vertices[3]->y));
  EXPECT_EQ(mesh.m_minX, 1);
  EXPECT_EQ(mesh.m_maxX, 1);
  EXPECT_EQ(mesh.m_minY, 1);
  EXPECT_EQ(mesh.m_maxY, 1);
}

TEST(Weld, SecondOperationSeesVerticesOfTheFirst) {
  // The loaded point comes first in the list, so it wins over every polyline point near it,
  // also when the polyline point lies between two loaded points.
  Input in;
  AddPoint(in, 0.0, 0.0, 1);
  AddPoint(in, 0.0015, 0.0, 2);
  // The loaded points are 0.0015 apart and both stay. The value 0.0008 is within tolerance of
  // both, and 0.0004 only of the first, so neither adds a vertex.
  in.polylines.push_back(MakePolyline({{0.0008, 0.0, 3}, {0.0004, 0.0, 4}}));
  Mesh25D mesh;
  WeldPoints(mesh, 0.001, in.points, true);
  WeldPolylinePoints(mesh, 0.001, in.polylines, true);
  ExpectVertices(mesh, {{0.0, 0.0, 1}, {0.0015, 0.0, 2}});
}

}  // namespace
}  // namespace varnelo
