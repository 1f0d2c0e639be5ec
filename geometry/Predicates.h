#pragma once

#include "geometry/Mesh25D.h"

namespace varnelo {

// IsNearlyEqual and ClassifyPoint live in geometry/Mesh25D.h, inline.

// True unless d lies strictly inside the circle through a, b, c (counter-clockwise).
// No tolerance: co-circular points never flip.
bool IsOutsideCircumcircle(const Vertex25D& a, const Vertex25D& b, const Vertex25D& c, const Vertex25D& d);

// Whether P lies on the segment, within the tolerances that decide edge splits.
bool IsPointOnSegment(const Segment25D& segment, double px, double py);
inline bool IsPointOnEdge(const Edge25D& edge, double px, double py) {
  return IsPointOnSegment(edge.Segment(), px, py);
}

}  // namespace varnelo
