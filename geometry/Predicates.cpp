#include "geometry/Predicates.h"

#include <cmath>

namespace varnelo {

bool IsNearlyEqual(double a, double b, double absTol, double relTol) {
  const double d = a - b;
  if (std::fabs(d) < absTol) return true;
  const double r = std::fabs(b) > std::fabs(a) ? d / b : d / a;
  return std::fabs(r) <= relTol;
}

PointClass Triangle25D::ClassifyPoint(double xP, double yP) const {
  const double xa = m_a.x, ya = m_a.y;
  const double xb = m_b.x, yb = m_b.y;
  const double xc = m_c.x, yc = m_c.y;

  const double d = (ya - yc) * (xb - xc) + (xc - xa) * (yb - yc);
  const double w[3] = {
      ((yP - yc) * (xb - xc) + (xc - xP) * (yb - yc)) / d,
      ((yc - ya) * (xa - xP) + (yP - ya) * (xc - xa)) / d,
      ((xa - xb) * (yP - yb) + (xb - xP) * (ya - yb)) / d,
  };

  bool nearZero[3];
  bool nearOne[3];
  for (int i = 0; i < 3; ++i) {
    nearZero[i] = IsNearlyEqual(w[i], 0.0, kNearAbs, kNearRel);
    nearOne[i] = IsNearlyEqual(w[i], 1.0, kNearAbs, kNearRel);
    if (!nearZero[i] && w[i] < 0.0) return PointClass::Outside;
    if (!nearOne[i] && w[i] > 1.0) return PointClass::Outside;
  }
  for (int i = 0; i < 3; ++i) {
    if (nearZero[i] || nearOne[i]) return PointClass::OnBoundary;
  }
  const double sum = w[1] + w[0] + w[2];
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

bool IsPointOnEdge(const Edge25D& edge, double xP, double yP) {
  const double x1 = edge.m_startPoint.x, y1 = edge.m_startPoint.y;
  const double dx = edge.m_direction.x, dy = edge.m_direction.y;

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
