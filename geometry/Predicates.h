#pragma once

#include <cmath>

#include "geometry/Planar.h"

namespace varnelo {

// The geometric tests of the triangulation, the grid and the generalization: tolerance
// comparison, point classification, in-circle and point-on-edge (the exact orientation test
// is in geometry/Orientation.h).

struct Vertex25D;
struct Edge25D;

// The tolerance comparison used by the triangulation, the grid corners, the
// generalization and the "All Points" display. NaN is never nearly equal to anything.
inline bool IsNearlyEqual(double a, double b, double absTol, double relTol) {
  const double d = a - b;
  if (std::fabs(d) < absTol) return true;
  const double r = std::fabs(b) > std::fabs(a) ? d / b : d / a;
  return std::fabs(r) <= relTol;
}

inline constexpr double kNearAbs = 1e-14;
inline constexpr double kNearRel = 1e-8;

namespace detail {
// IsNearlyEqual (w, 0, kNearAbs, kNearRel) without its division: past the absolute test
// it divides w by itself, which is 1 or NaN, never within the relative tolerance.
inline bool NearlyZero(double w) {
  return std::fabs(w) < kNearAbs;
}
inline bool NearlyOne(double w) {
  return IsNearlyEqual(w, 1.0, kNearAbs, kNearRel);
}
// Beyond 0 or 1 by more than the tolerance; the tolerance test only where it can matter.
inline bool OutOfRange(double w) {
  return (w < 0.0 && !NearlyZero(w)) || (w > 1.0 && !NearlyOne(w));
}
}  // namespace detail

// Barycentric classification of P against the triangle a, b, c (counter-clockwise).
// Inline: the point location runs it at every node it visits.
inline PointClass ClassifyPoint(PlanarPoint a, PlanarPoint b, PlanarPoint c, double xP, double yP) {
  const double xa = a.x, ya = a.y;
  const double xb = b.x, yb = b.y;
  const double xc = c.x, yc = c.y;

  const double d = (ya - yc) * (xb - xc) + (xc - xa) * (yb - yc);
  const double nA = (yP - yc) * (xb - xc) + (xc - xP) * (yb - yc);
  const double nB = (yc - ya) * (xa - xP) + (yP - ya) * (xc - xa);
  const double nC = (xa - xb) * (yP - yb) + (xb - xP) * (ya - yb);
  // Most points a search tries are far outside: a weight below -2e-14 is certainly out of
  // range once divided (the division rounds monotonically, and the product below is off
  // by less than 1e-16 of itself), so the divisions can wait. NaN and d = 0 take the full
  // test; so does a tiny d, whose product could lose precision.
  if (std::fabs(d) > 1e-200) {
    const double margin = 2e-14 * std::fabs(d);
    if (d > 0.0 ? (nA < -margin || nB < -margin || nC < -margin)
                : (nA > margin || nB > margin || nC > margin))
      return PointClass::Outside;
  }
  const double wA = nA / d;
  const double wB = nB / d;
  const double wC = nC / d;
  // All three weights first (the divisions overlap), then the range test in the order A,
  // B, C; the answer does not depend on that order.
  using detail::OutOfRange;
  if (OutOfRange(wA) || OutOfRange(wB) || OutOfRange(wC)) return PointClass::Outside;

  using detail::NearlyOne;
  using detail::NearlyZero;
  if (NearlyZero(wA) || NearlyOne(wA) || NearlyZero(wB) || NearlyOne(wB) || NearlyZero(wC) || NearlyOne(wC)) {
    return PointClass::OnBoundary;
  }
  const double sum = wB + wA + wC;
  if (IsNearlyEqual(sum, 1.0, kNearAbs, kNearRel)) return PointClass::Inside;
  return sum > 1.0 ? PointClass::Outside : PointClass::Inside;
}

// True unless d lies strictly inside the circle through a, b, c (counter-clockwise).
// No tolerance: co-circular points never flip.
bool IsOutsideCircumcircle(const Vertex25D& a, const Vertex25D& b, const Vertex25D& c, const Vertex25D& d);

// Whether P lies on the segment, within the tolerances that decide edge splits.
bool IsPointOnSegment(const Segment25D& segment, double px, double py);
bool IsPointOnEdge(const Edge25D& edge, double px, double py);

}  // namespace varnelo
