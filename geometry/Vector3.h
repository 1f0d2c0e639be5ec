#pragma once

namespace varnelo {

// Three coordinates: plan X and Y, elevation Z.
struct Vector3 {
  double x;
  double y;
  double z;
};

}  // namespace varnelo
