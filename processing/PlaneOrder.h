#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Mesh25D.h"

namespace varnelo {

// The positions of the vertices sorted along a Hilbert curve over the box (minX, minY) -
// (maxX, maxY): vertices near each other in the plane end up near each other in the
// order. The grid of the curve has a few cells per vertex, at most 2^16 x 2^16. Positions
// outside the box count as on its border; a NaN or infinite coordinate sorts last. Ties
// keep the list order.
std::vector<std::uint32_t> HilbertOrder(const std::vector<Vertex25D*>& vertices, double minX, double minY,
                                        double maxX, double maxY);

// The curve's index of cell (x, y) on a 2^order x 2^order grid (order 1 to 16; x and y
// below 2^order).
std::uint32_t HilbertIndex(std::uint32_t x, std::uint32_t y, std::uint32_t order);

}  // namespace varnelo
