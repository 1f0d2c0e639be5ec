#include "geometry/Predicates.h"

#include <cmath>

namespace varnelo {

bool IsNearlyEqual(double a, double b, double absTol, double relTol) {
  const double d = a - b;
  if (std::fabs(d) < absTol) return true;
  const double r = std::fabs(b) > std::fabs(a) ? d / b : d / a;
  return std::fabs(r) <= relTol;
}

namespace {

bool NearlyZero(double w) {
  return IsNearlyEqual(w, 0.0, kNearAbs, kNearRel);
}
bool NearlyOne(double w) {
  return IsNearlyEqual(w, 1.0, kNearAbs, kNearRel);
}
// Step 3 of the classification for one weight: beyond 0 or 1 by more than the tolerance.
bool OutOfRange(double w) {
  return (!NearlyZero(w) && w < 0.0) || (!NearlyOne(w) && w > 1.0);
}

}  // namespace

// The weights are tested in the order A, B, C as they are computed: a weight that puts the
// point outside settles the answer before the next one is needed.
PointClass ClassifyPoint(PlanarPoint a, PlanarPoint b, PlanarPoint c, double xP, double yP) {
  const double xa = a.x, ya = a.y;
  const double xb = b.x, yb = b.y;
  const double xc = c.x, yc = c.y;

  const double d = (ya - yc) * (xb - xc) + (xc - xa) * (yb - yc);
  const double wA = ((yP - yc) * (xb - xc) + (xc - xP) * (yb - yc)) / d;
  if (OutOfRange(wA)) return PointClass::Outside;
  const double wB = ((yc - ya) * (xa - xP) + (yP - ya) * (xc - xa)) / d;
  if (OutOfRange(wB)) return PointClass::Outside;
  const double wC = ((xa - xb) * (yP - yb) + (xb - xP) * (ya - yb)) / d;
  if (OutOfRange(wC)) return PointClass::Outside;

  if (NearlyZero(wA) || NearlyOne(wA) || NearlyZero(wB) || NearlyOne(wB) || NearlyZero(wC) || NearlyOne(wC)) {
    return PointClass::OnBoundary;
  }
  const double sum = wB + wA + wC;
  if (IsNearlyEqual(sum, 1.0, kNearAbs, kNearRel)) return PointClass::Inside;
  return sum > 1.0 ? PointClass::Outside : PointClass::Inside;
}

bool IsOutsideCircumcircle(const Vertex25D& a, const Vertex25D& b, const Vertex25D& c, const Vertex25D& d) {
  const double adx = a.x - d.x, ady = a.y - d.y;
  const double bdx = b.x - d.x, bdy = b.y - d.y;
  const double cdx = c.x - d.x, cdy = c.y - d.y;
  const double la = adx * adx + ady * ady;
  const double lb = bdx * bdx + bdy * bdy;
  const double lc = cdx * cdx + cdy * cdy;
  double det = adx * bdy * lc;
  det -= adx * lb * cdy;
  det -= ady * bdx * lc;
  det += ady * lb * cdx;
  det += la * bdx * cdy;
  det -= la * bdy * cdx;
  return !(det > 0.0);
}

bool IsPointOnSegment(const Segment25D& segment, double xP, double yP) {
  const double x1 = segment.m_startPoint.x, y1 = segment.m_startPoint.y;
  const double dx = segment.m_direction.x, dy = segment.m_direction.y;

  const double s1 = x1 * dy + yP * dx;
  const double s2 = xP * dy + y1 * dx;
  if (!IsNearlyEqual(s1, s2, 1e-9, 1e-4)) return false;

  double t;
  if (std::fabs(dx) < 1e-6) {
    if (std::fabs(dy) < 1e-6) return false;  // the edge is a point
    t = (yP - y1) / dy;
  } else {
    t = (xP - x1) / dx;
  }
  if (!(std::fabs(t) < 1e-13 || t > 0.0)) return false;
  return IsNearlyEqual(t, 1.0, 1e-13, 1e-4) || t < 1.0;
}

}  // namespace varnelo
