#pragma once

namespace varnelo {

// A point that lives on its own: a loaded point or a grid point.
struct Point25D {
  double x;
  double y;
  double z;
};

}  // namespace varnelo
