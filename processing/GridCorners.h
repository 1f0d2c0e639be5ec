#pragma once

#include "geometry/Predicates.h"
#include "geometry/Vector3.h"

namespace varnelo {

// Grid corners that are nearly equal in x and in y (the default: all four zero) stand for
// the extents of all points: the grid takes the mesh's extents, and the dialogs show
// "All Points". z is not part of a corner.
inline bool IsAllPoints(const Vector3& lowerLeft, const Vector3& upperRight) {
  return IsNearlyEqual(lowerLeft.x, upperRight.x, kNearAbs, kNearRel) &&
         IsNearlyEqual(lowerLeft.y, upperRight.y, kNearAbs, kNearRel);
}

}  // namespace varnelo
