/*
 * Builds and chains the affine maps that carry entity coordinates into the world.
 */
#include "import/CompleteDxfOcs.h"

#include <cmath>

namespace varnelo {

namespace {

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Divides without a check: v must have a finite length above zero.
Vector3 Normalised(const Vector3& v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

Affine3 Compose(const Affine3& outer, const Affine3& inner) {
  Affine3 result;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      result.m[r][c] =
          outer.m[r][0] * inner.m[0][c] + outer.m[r][1] * inner.m[1][c] + outer.m[r][2] * inner.m[2][c];
    }
  }
  // The inner offset passes through the whole outer map: with outer scaling by 2 and shifting x by
  // 10, an inner x offset of 3 becomes 16.
  result.offset = outer.Apply(inner.offset);
  return result;
}

Affine3 ObjectToWorld(const Vector3& extrusion) {
  const double length =
      std::sqrt(extrusion.x * extrusion.x + extrusion.y * extrusion.y + extrusion.z * extrusion.z);
  if (IsWorldZ(extrusion) || !(length > 0) || !std::isfinite(length)) return {};
  const Vector3 z = Normalised(extrusion);
  constexpr double kNearZ = 1.0 / 64.0;
  // The choice of axis keeps the cross product well away from zero length. For (0, 0, -1), X is
  // (-1, 0, 0) and Y is (0, 1, 0), so local (5, 2, 3) maps to (-5, 2, -3).
  const Vector3 x = Normalised(std::fabs(z.x) < kNearZ && std::fabs(z.y) < kNearZ ? Cross({0, 1, 0}, z)
                                                                                  : Cross({0, 0, 1}, z));
  const Vector3 y = Normalised(Cross(z, x));
  // The axes are the columns: world = x * X + y * Y + z * Z.
  Affine3 ocs;
  ocs.m[0][0] = x.x, ocs.m[0][1] = y.x, ocs.m[0][2] = z.x;
  ocs.m[1][0] = x.y, ocs.m[1][1] = y.y, ocs.m[1][2] = z.y;
  ocs.m[2][0] = x.z, ocs.m[2][1] = y.z, ocs.m[2][2] = z.z;
  return ocs;
}

}  // namespace varnelo
