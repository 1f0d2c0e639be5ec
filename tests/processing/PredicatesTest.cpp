/*
 * Pins the tolerances and tie rules of the planar predicates: near equality, point in triangle,
 * point against circumcircle and point on edge. Each test walks a table whose rows sit just either
 * side of a limit, or feed degenerate shapes and NaN. The triangle test also runs each row through
 * a face, so the free function and the member versions must agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/Mesh25D.h"
#include "geometry/Predicates.h"

namespace varnelo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct NearlyEqualCase {
  const char* name;
  double a, b, absTol, relTol;
  bool expected;
};

// A pair passes on either tolerance. The relative one divides the gap by the larger magnitude and
// includes the limit: for 2 and 1 that is 1 / 2 = 0.5, which passes at 0.5. Against zero the ratio
// is 1, so only the absolute tolerance can accept. NaN is equal to nothing, itself included.
TEST(Predicates, IsNearlyEqual) {
  const NearlyEqualCase cases[] = {
      {"below the absolute tolerance", 1e-15, 0, 1e-14, 1e-8, true},
      {"zero only within the absolute tolerance", 1e-13, 0, 1e-14, 1e-8, false},
      {"within the relative tolerance", 1.000000001, 1, 1e-14, 1e-8, true},
      {"beyond the relative tolerance", 1.0000001, 1, 1e-14, 1e-8, false},
      {"divides by the larger magnitude", 1, 1.000000001, 1e-14, 1e-8, true},
      {"relative tolerance reached exactly", 2, 1, 1e-14, 0.5, true},
      {"corner 1e-9 apart is not near", 0, 1e-9, 1e-14, 1e-8, false},
      {"survey coordinates a micrometre apart", 1000.000001, 1000, 1e-14, 1e-8, true},
      {"NaN against itself", kNaN, kNaN, 1e-14, 1e-8, false},
      {"NaN against zero", kNaN, 0, 1e-14, 1e-8, false},
      {"equal numbers", 5e7, 5e7, 1e-14, 1e-8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsNearlyEqual(c.a, c.b, c.absTol, c.relTol), c.expected);
  }
}

struct ClassifyCase {
  const char* name;
  PlanarPoint a, b, c;
  double x, y;
  PointClass expected;
};

// The outcome follows the corner weights wA, wB and wC, with a tolerance around 0 and 1. At (1e-9,
// 1e-9) wA is 0.999999998, near enough to 1 to count as boundary. Three equal corners give 0/0
// weights, and the expected answer is Inside for whatever point is asked.
TEST(Predicates, ClassifyPoint) {
  const PlanarPoint o{0, 0}, e{1, 0}, n{0, 1};
  const ClassifyCase cases[] = {
      {"inside with weights 0.5 0.2 0.3", o, e, n, 0.2, 0.3, PointClass::Inside},
      {"on side A-B", o, e, n, 0.5, 0, PointClass::OnBoundary},
      {"on corner A", o, e, n, 0, 0, PointClass::OnBoundary},
      {"outside beyond B-C", o, e, n, 1, 1, PointClass::Outside},
      {"just left of side C-A, wB nearly 0", o, e, n, -1e-15, 0.5, PointClass::OnBoundary},
      {"on side B-C, wA is 0", o, e, n, 0.5, 0.5, PointClass::OnBoundary},
      {"next to corner A, wA nearly 1", o, e, n, 1e-9, 1e-9, PointClass::OnBoundary},
      {"clearly left of C-A", o, e, n, -0.1, 0.5, PointClass::Outside},
      {"below A-B", o, e, n, 0.5, -1e-6, PointClass::Outside},
      {"three equal corners: weights 0/0", {2, 2}, {2, 2}, {2, 2}, 7, -3, PointClass::Inside},
      {"zero area, distinct corners, off the line", o, {1, 1}, {2, 2}, 0, 1, PointClass::Outside},
      {"survey offsets inside",
       {500000, 5000000},
       {500010, 5000000},
       {500000, 5000010},
       500002,
       5000003,
       PointClass::Inside},
      {"survey offsets on a side",
       {500000, 5000000},
       {500010, 5000000},
       {500000, 5000010},
       500005,
       5000005,
       PointClass::OnBoundary},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClassifyPoint(c.a, c.b, c.c, c.x, c.y), c.expected);
    // A face reads the same corners through its vertices.
    Vertex25D va{c.a.x, c.a.y, 0}, vb{c.b.x, c.b.y, 0}, vc{c.c.x, c.c.y, 0};
    Face25D face;
    // The face holds pointers to these locals, so they must outlive the checks below.
    face.m_v = {&va, &vb, &vc};
    EXPECT_EQ(face.ClassifyPoint(c.x, c.y), c.expected);
    EXPECT_EQ(face.Triangle().ClassifyPoint(c.x, c.y), c.expected);
  }
}

struct CircleCase {
  const char* name;
  PlanarPoint a, b, c, d;
  bool expected;
};

// For a counter-clockwise triangle a positive determinant means inside; zero, negative and NaN all
// count as outside, so co-circular points do too. Swapping two corners flips the sign, which is
// why the clockwise row reports its centre point as outside.
TEST(Predicates, IsOutsideCircumcircle) {
  const PlanarPoint o{0, 0}, e{1, 0}, n{0, 1};
  const CircleCase cases[] = {
      {"centre region, det 0.5", o, e, n, {0.5, 0.5}, false},
      {"on the circle, det 0", o, e, n, {1, 1}, true},
      {"far outside", o, e, n, {2, 2}, true},
      {"just inside the circle", o, e, n, {0.999, 0.999}, false},
      {"clockwise triangle reverses the sign", o, n, e, {0.5, 0.5}, true},
      {"NaN counts as outside", o, e, n, {kNaN, 0.5}, true},
      {"co-circular rectangle corner", {0, 0}, {10, 0}, {10, 6}, {0, 6}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Vertex25D a{c.a.x, c.a.y, 0}, b{c.b.x, c.b.y, 0}, cc{c.c.x, c.c.y, 0}, d{c.d.x, c.d.y, 0};
    EXPECT_EQ(IsOutsideCircumcircle(a, b, cc, d), c.expected);
  }
}

struct OnEdgeCase {
  const char* name;
  PlanarPoint start, end;
  double x, y;
  bool expected;
};

// The position t runs from 0 at the start to 1 at the end, and the two ends differ: t = 1.00005 is
// accepted, but -1e-12 is not. The allowance across the line grows with the coordinates, so an
// offset of 0.5 fails near the origin and passes at Y 5000000. An edge shorter than 1e-6 rejects
// even its own midpoint.
TEST(Predicates, IsPointOnEdge) {
  const PlanarPoint o{0, 0}, ten{10, 0};
  const OnEdgeCase cases[] = {
      {"middle", o, ten, 5, 0, true},
      {"just past the end, t 1.00005", o, ten, 10.0005, 0, true},
      {"past the end", o, ten, 10.01, 0, false},
      {"just before the start", o, ten, -1e-11, 0, false},
      {"beside the line", o, ten, 5, 0.5, false},
      {"start point", o, ten, 0, 0, true},
      {"end point", o, ten, 10, 0, true},
      {"survey offsets accept half a unit off the line",
       {500000, 5000000},
       {500010, 5000000},
       500005,
       5000000.5,
       true},
      {"vertical edge takes t from Y", o, {0, 10}, 0, 5, true},
      {"vertical edge, beyond its end", o, {0, 10}, 0, 11, false},
      {"edge shorter than 1e-6 is a point", o, {1e-7, 1e-7}, 5e-8, 5e-8, false},
      {"diagonal", o, {4, 4}, 1, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Vertex25D s{c.start.x, c.start.y, 0}, t{c.end.x, c.end.y, 0};
    Edge25D edge;
    // Direction matters here, since the slack past the end is not granted before the start.
    edge.m_start = &s;
    edge.m_end = &t;
    EXPECT_EQ(IsPointOnEdge(edge, c.x, c.y), c.expected);
  }
}

}  // namespace
}  // namespace varnelo
