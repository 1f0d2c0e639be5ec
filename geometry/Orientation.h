#pragma once

#include <cmath>

#include "geometry/Mesh25D.h"

namespace varnelo {

namespace detail {
// The exact sum, for the few calls the filter cannot decide.
int ExactOrientation(double ax, double ay, double bx, double by, double cx, double cy);
}  // namespace detail

// The turn a -> b -> c, decided exactly: +1 counter-clockwise, -1 clockwise, 0 when the
// three points lie on one line. A floating-point filter answers almost every call; the
// rest are summed without rounding (expansion arithmetic). Far from the origin the plain
// cross product of rounded differences can get the sign wrong; this cannot, as long as its
// products neither overflow nor underflow (coordinates of magnitude 1e-100 to 1e100, or 0).
// Beyond that, and for non-finite coordinates, an answer it cannot be sure of is 0.
// Inline: the filter is a few operations, and the TIN build runs it at every split and flip.
inline int Orientation(double ax, double ay, double bx, double by, double cx, double cy) {
  const double left = (ax - cx) * (by - cy);
  const double right = (ay - cy) * (bx - cx);
  const double det = left - right;
  const auto sign = [](double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); };
  // The products of rounded differences have the right signs; only when they have the same
  // sign can their difference be wrong, by at most this bound (Shewchuk's filter).
  double magnitude;
  if (left > 0.0) {
    if (right <= 0.0) return sign(det);
    magnitude = left + right;
  } else if (left < 0.0) {
    if (right >= 0.0) return sign(det);
    magnitude = -left - right;
  } else {
    return sign(det);  // NaN included: 0
  }
  constexpr double kEpsilon = 1.1102230246251565e-16;  // 2^-53
  constexpr double kBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
  if (std::fabs(det) >= kBound * magnitude && magnitude <= 1e300) return sign(det);
  return detail::ExactOrientation(ax, ay, bx, by, cx, cy);
}

inline int Orientation(PlanarPoint a, PlanarPoint b, PlanarPoint c) {
  return Orientation(a.x, a.y, b.x, b.y, c.x, c.y);
}
inline int Orientation(const Vertex25D& a, const Vertex25D& b, const Vertex25D& c) {
  return Orientation(a.x, a.y, b.x, b.y, c.x, c.y);
}

// Whether the counter-clockwise triangle a, b, c holds p, its boundary included, decided
// exactly.
inline bool HoldsExactly(PlanarPoint a, PlanarPoint b, PlanarPoint c, PlanarPoint p) {
  return Orientation(a, b, p) >= 0 && Orientation(b, c, p) >= 0 && Orientation(c, a, p) >= 0;
}
inline bool HoldsExactly(const Face25D& f, double x, double y) {
  return HoldsExactly(f.Position(0), f.Position(1), f.Position(2), {x, y});
}

inline bool SamePosition(const Vertex25D& a, const Vertex25D& b) {
  return a.x == b.x && a.y == b.y;
}

// Whether v lies on the ray from a through b (a itself excluded), decided exactly: on the
// line, and each coordinate moving from a the way b's does.
inline bool OnRayTowards(const Vertex25D& a, const Vertex25D& b, const Vertex25D& v) {
  if (SamePosition(a, v) || Orientation(a, b, v) != 0) return false;
  const auto sign = [](double d) { return d > 0.0 ? 1 : (d < 0.0 ? -1 : 0); };
  return sign(v.x - a.x) == sign(b.x - a.x) && sign(v.y - a.y) == sign(b.y - a.y);
}

// Whether the segments a-b and c-d cross at a point inside both, decided exactly: touching,
// overlapping or meeting at an end is no crossing.
inline bool CrossProperly(const Vertex25D& a, const Vertex25D& b, const Vertex25D& c, const Vertex25D& d) {
  if (Orientation(a, b, c) * Orientation(a, b, d) >= 0) return false;
  return Orientation(c, d, a) * Orientation(c, d, b) < 0;
}

// A face a TIN may hold: counter-clockwise, or flat only because two of its corners share
// one position (duplicate points kept when welding is off).
inline bool IsSoundFace(const Vertex25D& a, const Vertex25D& b, const Vertex25D& c) {
  const int turn = Orientation(a, b, c);
  return turn > 0 || (turn == 0 && (SamePosition(a, b) || SamePosition(b, c) || SamePosition(c, a)));
}

}  // namespace varnelo
