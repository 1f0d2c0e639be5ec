#pragma once

#include "geometry/Vector3.h"

namespace varnelo {

// A point that lives on its own: a loaded point or a grid point.
struct Point25D {
  static constexpr const char* kTypeName = "2.5DPointObject";

  double x;
  double y;
  double z;

  Vector3 AsVector() const { return Vector3{x, y, z}; }
};

}  // namespace varnelo
