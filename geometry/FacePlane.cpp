/*
 * Finds a face's height by meeting a vertical line with the plane through its corners. The line
 * climbs 20000 for each unit of t, so a level face at height 100 gives t = 20100 / 20000 = 1.005
 * and a result of 100.
 */
#include "geometry/FacePlane.h"

#include <cmath>

#include "geometry/Vector3.h"

namespace varnelo {

namespace {

Vector3 Sub(const Vector3& a, const Vector3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vector3& a, const Vector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector3 Position(const Vertex25D& v) {
  return {v.x, v.y, v.z};
}

// The vertical line through the point, from 20000 below zero upward.
constexpr double kLineLength = 20000.0;

}  // namespace

double FaceHeightAt(const Face25D& face, double x, double y) {
  const Vector3 a = Position(*face.m_v[0]);
  const Vector3 b = Position(*face.m_v[1]);
  const Vector3 c = Position(*face.m_v[2]);
  const Vector3 up{0.0, 0.0, kLineLength};

  const Vector3 cross = Cross(Sub(c, b), Sub(b, a));
  const double length = std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z);
  const Vector3 unit{cross.x / length, cross.y / length, cross.z / length};
  // Tests the unit normal's z times 20000, so a face counts as vertical when that z is below 5e-10
  // in magnitude. Corners whose cross product is zero give NaN, pass this test and are caught by
  // the one on t.
  if (std::fabs(Dot(unit, up)) < 1e-5) return 0.0;  // vertical face

  const Vector3 n = Cross(Sub(b, a), Sub(c, b));
  const Vector3 q{x, y, -kLineLength};
  const double t = (Dot(n, a) - Dot(n, q)) / Dot(n, up);
  if (!(t >= 0.0)) return 0.0;  // below the line's start, or NaN
  return kLineLength * t - kLineLength;
}

}  // namespace varnelo
