/*
 * Tests in rounded arithmetic whether a point is outside a circumcircle or on a segment; the
 * segment test first checks the infinite line, then the position along it.
 */
#include "geometry/Predicates.h"

#include <cmath>

#include "geometry/Mesh25D.h"

namespace varnelo {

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
  // Negated so that a NaN determinant also answers true, as a co-circular point does.
  return !(det > 0.0);
}

bool IsPointOnSegment(const Segment25D& segment, double xP, double yP) {
  const double x1 = segment.m_startPoint.x, y1 = segment.m_startPoint.y;
  const double dx = segment.m_direction.x, dy = segment.m_direction.y;

  // The cross product of direction and P - start, rearranged: equal sums put P on the line.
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
  // The end is looser than the start: from (0,0) to (10,0), x = 10.0005 gives t = 1.00005 and
  // passes, while x = -0.0005 fails.
  if (!(std::fabs(t) < 1e-13 || t > 0.0)) return false;
  return IsNearlyEqual(t, 1.0, 1e-13, 1e-4) || t < 1.0;
}

bool IsPointOnEdge(const Edge25D& edge, double px, double py) {
  return IsPointOnSegment(edge.Segment(), px, py);
}

}  // namespace varnelo
