#pragma once

#include "geometry/Mesh25D.h"

namespace varnelo {

// The tolerance comparison used by the triangulation, the grid corners, the
// generalization and the "All Points" display. NaN is never nearly equal to anything.
bool IsNearlyEqual(double a, double b, double absTol, double relTol);

inline constexpr double kNearAbs = 1e-14;
inline constexpr double kNearRel = 1e-8;

// True unless d lies strictly inside the circle through a, b, c (counter-clockwise).
// No tolerance: co-circular points never flip.
bool IsOutsideCircumcircle(const Vertex25D& a, const Vertex25D& b, const Vertex25D& c, const Vertex25D& d);

// Whether P lies on the segment, within the tolerances that decide edge splits.
bool IsPointOnSegment(const Segment25D& segment, double px, double py);
inline bool IsPointOnEdge(const Edge25D& edge, double px, double py) {
  return IsPointOnSegment(edge.Segment(), px, py);
}

}  // namespace varnelo
