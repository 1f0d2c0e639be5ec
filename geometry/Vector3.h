#pragma once

namespace varnelo {

// Three coordinates: plan X and Y, elevation Z.
struct Vector3 {
  static constexpr const char* kTypeName = "Vector3Object";

  double x;
  double y;
  double z;
};

}  // namespace varnelo
