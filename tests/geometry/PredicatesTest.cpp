/*
 * Checks the planar predicates on tables of named cases, and ClassifyPoint also against
 * PlainClassify, a direct form of the same formula, on generated triangles in both orientations.
 * The tables fix what the tolerances decide: a point close enough to a side counts as on it, a
 * point exactly on the circumcircle counts as outside it, and NaN does not equal even itself.
 * Survey-sized coordinates appear beside small ones because relative tolerances grow with them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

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

// Two numbers match when their difference is within absTol or, divided by the larger magnitude, is
// at most relTol. Against 0 that quotient is 1, so only absTol can help and 1e-13 fails. For 2 and
// 1 it is 1/2, equal to the relTol of 0.5, and passes.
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

// A weight near 0 or 1 puts the point on the boundary unless another weight rules it out. At
// (1e-9, 1e-9) wB is 1e-9, too far from 0 for the tolerance of 1e-14, but wA is 1 - 2e-9, within
// 1e-8 of 1. Three equal corners give NaN weights, for which the comparisons are false, so the
// answer falls through to Inside.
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
    face.m_v = {&va, &vb, &vc};
    EXPECT_EQ(face.ClassifyPoint(c.x, c.y), c.expected);
    EXPECT_EQ((Triangle25D{c.a, c.b, c.c}.ClassifyPoint(c.x, c.y)), c.expected);
  }
}

// The classification as written out plainly: every weight divided before any test.
PointClass PlainClassify(PlanarPoint a, PlanarPoint b, PlanarPoint c, double xP, double yP) {
  // Negative for counter-clockwise corners: -1 for (0,0), (1,0), (0,1). The numerators change sign
  // with it, so the weights do not depend on orientation.
  const double d = (a.y - c.y) * (b.x - c.x) + (c.x - a.x) * (b.y - c.y);
  const double w[3] = {((yP - c.y) * (b.x - c.x) + (c.x - xP) * (b.y - c.y)) / d,
                       ((c.y - a.y) * (a.x - xP) + (yP - a.y) * (c.x - a.x)) / d,
                       ((a.x - b.x) * (yP - b.y) + (b.x - xP) * (a.y - b.y)) / d};
  auto near = [](double v, double target) { return IsNearlyEqual(v, target, 1e-14, 1e-8); };
  // All three weights must be cleared of Outside before the boundary is considered. At (2, -1)
  // with corners (0,0), (1,0), (0,1) the weights are 0, 2 and -1: a single loop would stop at the
  // 0 and answer OnBoundary.
  for (double v : w) {
    if (!near(v, 0) && v < 0) return PointClass::Outside;
    if (!near(v, 1) && v > 1) return PointClass::Outside;
  }
  for (double v : w) {
    if (near(v, 0) || near(v, 1)) return PointClass::OnBoundary;
  }
  // The sum is 1 apart from rounding; a NaN sum fails both tests and gives Inside.
  const double sum = w[1] + w[0] + w[2];
  if (near(sum, 1)) return PointClass::Inside;
  return sum > 1 ? PointClass::Outside : PointClass::Inside;
}

// The classification skips the divisions for points clearly outside; on points placed
// right at the tolerances (on a side's line and a hair off it, at corners, in slivers, far
// from the origin, at extreme magnitudes) it must still answer as the plain formula does.
TEST(Predicates, ClassifyPointAgreesWithThePlainFormula) {
  std::mt19937_64 rng(20261216);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double scales[] = {1e-300, 1e-12, 1e-3, 1, 1e4, 1e12, 1e300};
  const double offsets[] = {0, 1, 500000, 5e6, -1e9};
  const double nudges[] = {0, 1e-16, -1e-16, 1e-15, -1e-15, 1e-14, -1e-14, 3e-14, -3e-14, 1e-9, -1e-9, 1e-6};
  // 20000 rounds of 12 points in 2 orientations make 480000 checks, of which more than 48000 and
  // fewer than 432000 have to be outside.
  std::size_t outside = 0, total = 0;
  for (int round = 0; round < 20000; ++round) {
    const double scale = scales[round % 7];
    // The offset is dropped at 1e300. At the smallest scales it swallows the shape: 1e-12 added to
    // 500000 is rounded away, so the corners coincide and the 0/0 weights are covered too.
    const double offset = offsets[(round / 7) % 5] * (scale < 1e250 ? 1 : 0);
    auto point = [&] { return PlanarPoint{offset + scale * unit(rng), offset + scale * unit(rng)}; };
    PlanarPoint t[3] = {point(), point(), point()};
    if (round % 5 == 0) {  // a sliver: the third corner almost on the line of the first two
      const double f = unit(rng);
      t[2] = {t[0].x + f * (t[1].x - t[0].x), t[0].y + f * (t[1].y - t[0].y) + scale * 1e-12 * unit(rng)};
    }
    for (int k = 0; k < 12; ++k) {
      PlanarPoint p;
      const PlanarPoint& s0 = t[k % 3];
      const PlanarPoint& s1 = t[(k + 1) % 3];
      // For k below 6, f may be negative, which places the point beyond s0; from 6 on it stays
      // between 0 and 1, within the side.
      const double f = k < 6 ? unit(rng) : 0.5 * (unit(rng) + 1);
      // Scaled with the triangle, so that the nudge stays in proportion to it.
      const double nudge = nudges[static_cast<std::size_t>(k + round) % 12] * scale;
      switch (k % 4) {
        case 0:  // anywhere around the triangle
          p = {offset + 2 * scale * unit(rng), offset + 2 * scale * unit(rng)};
          break;
        case 1:  // on the line of a side, inside or beyond its ends, nudged across
        case 2:
          p = {s0.x + f * (s1.x - s0.x) + nudge, s0.y + f * (s1.y - s0.y) - nudge};
          break;
        default:  // at a corner, nudged
          p = {s0.x + nudge, s0.y + nudge * 0.5};
          break;
      }
      for (int turn = 0; turn < 2; ++turn) {  // both orientations
        // Swapping the two corners flips the sign of the divisor, and a shortcut that skips the
        // division has to cope with both signs.
        const PlanarPoint& b = turn == 0 ? t[1] : t[2];
        const PlanarPoint& c = turn == 0 ? t[2] : t[1];
        const PointClass expected = PlainClassify(t[0], b, c, p.x, p.y);
        ASSERT_EQ(ClassifyPoint(t[0], b, c, p.x, p.y), expected)
            << "round " << round << " case " << k << " turn " << turn;
        outside += expected == PointClass::Outside;
        ++total;
      }
    }
  }
  // The cases reach both sides of the shortcut.
  EXPECT_GT(outside, total / 10);
  EXPECT_LT(outside, total - total / 10);
}

struct CircleCase {
  const char* name;
  PlanarPoint a, b, c, d;
  bool expected;
};

// The answer is true unless the determinant is greater than 0, so 0 and NaN both give true. The
// sign holds for counter-clockwise corners only: (0.5, 0.5) gives 0.5 there but -0.5 with two
// corners swapped, which reads as outside although the point lies within the circle.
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

// Here t is the position along the edge, 0 at the start and 1 at the end. Its range is lopsided:
// 1.00005 passes and 1.001 does not, while -1e-12 already fails. The distance off the line is
// judged in relation to the coordinates, so 0.5 is accepted at Y 5000000 and refused at Y 0.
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
    edge.m_start = &s;
    edge.m_end = &t;
    EXPECT_EQ(IsPointOnEdge(edge, c.x, c.y), c.expected);
  }
}

}  // namespace
}  // namespace varnelo
