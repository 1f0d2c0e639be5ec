#pragma once

#include "geometry/Mesh25D.h"

namespace varnelo {

// The turn a -> b -> c, decided exactly: +1 counter-clockwise, -1 clockwise, 0 when the
// three points lie on one line. A floating-point filter answers almost every call; the
// rest are summed without rounding (expansion arithmetic). Far from the origin the plain
// cross product of rounded differences can get the sign wrong; this cannot.
// Non-finite coordinates give 0.
int Orientation(double ax, double ay, double bx, double by, double cx, double cy);

inline int Orientation(PlanarPoint a, PlanarPoint b, PlanarPoint c) {
  return Orientation(a.x, a.y, b.x, b.y, c.x, c.y);
}
inline int Orientation(const Vertex25D& a, const Vertex25D& b, const Vertex25D& c) {
  return Orientation(a.x, a.y, b.x, b.y, c.x, c.y);
}

inline bool SamePosition(const Vertex25D& a, const Vertex25D& b) {
  return a.x == b.x && a.y == b.y;
}

// A face a TIN may hold: counter-clockwise, or flat only because two of its corners share
// one position (duplicate points kept when welding is off).
inline bool IsSoundFace(const Vertex25D& a, const Vertex25D& b, const Vertex25D& c) {
  const int turn = Orientation(a, b, c);
  return turn > 0 || (turn == 0 && (SamePosition(a, b) || SamePosition(b, c) || SamePosition(c, a)));
}

}  // namespace varnelo
