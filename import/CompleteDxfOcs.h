#pragma once

#include "geometry/Vector3.h"

namespace varnelo {

// An affine map of 3D space: world = linear * local + offset, the linear part by rows.
// It carries an entity's object coordinate system (OCS) into the world, and a block's
// contents to the place of an INSERT.
struct Affine3 {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vector3 offset{0, 0, 0};

  Vector3 Apply(const Vector3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + offset.x,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + offset.y,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + offset.z};
  }
};

// outer after inner: the map of outer.Apply(inner.Apply(v)).
Affine3 Compose(const Affine3& outer, const Affine3& inner);

// The extrusion direction of an entity that has none: the world's Z.
inline constexpr Vector3 kWorldZ{0, 0, 1};

inline bool IsWorldZ(const Vector3& extrusion) {
  return extrusion.x == 0 && extrusion.y == 0 && extrusion.z == 1;
}

// The object coordinate system of a 2D entity with the given extrusion direction, by the
// arbitrary-axis algorithm of DXF: its Z axis is the direction (normalised); its X axis is
// world Y × Z when the direction lies within 1/64 of the world Z axis, world Z × Z otherwise;
// its Y axis is Z × X. A direction of zero length (a broken file) counts as the world's Z.
// The result maps OCS coordinates to world coordinates; the world's Z gives the identity.
Affine3 ObjectToWorld(const Vector3& extrusion);

}  // namespace varnelo
