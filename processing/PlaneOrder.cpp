#include "processing/PlaneOrder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace varnelo {

namespace {

constexpr std::uint32_t kSide = 1u << 16;

// The cell of v along one axis: [lo, hi] spread over the grid's side.
std::uint32_t Cell(double v, double lo, double scale) {
  const double c = (v - lo) * scale;
  if (!(c > 0.0)) return 0;
  return c >= kSide - 1 ? kSide - 1 : static_cast<std::uint32_t>(c);
}

}  // namespace

std::uint32_t HilbertIndex(std::uint32_t x, std::uint32_t y) {
  std::uint32_t d = 0;
  for (std::uint32_t s = kSide / 2; s > 0; s /= 2) {
    const std::uint32_t rx = (x & s) != 0 ? 1u : 0u;
    const std::uint32_t ry = (y & s) != 0 ? 1u : 0u;
    d += s * s * ((3 * rx) ^ ry);
    if (ry == 0) {  // turn the quadrant so that the curve runs on through it
      if (rx == 1) {
        x = kSide - 1 - x;
        y = kSide - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return d;
}

std::vector<std::uint32_t> HilbertOrder(const std::vector<Vertex25D*>& vertices, double minX, double minY,
                                        double maxX, double maxY) {
  const double spanX = maxX - minX;
  const double spanY = maxY - minY;
  const double scaleX = spanX > 0 && std::isfinite(spanX) ? (kSide - 1) / spanX : 0.0;
  const double scaleY = spanY > 0 && std::isfinite(spanY) ? (kSide - 1) / spanY : 0.0;
  std::vector<std::uint64_t> keyed(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vertex25D& v = *vertices[i];
    std::uint64_t key = std::uint64_t{1} << 32;  // after every cell
    if (std::isfinite(v.x) && std::isfinite(v.y))
      key = HilbertIndex(Cell(v.x, minX, scaleX), Cell(v.y, minY, scaleY));
    keyed[i] = (key << 31) | i;  // position below the key: a plain sort keeps list order on ties
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::uint32_t> order(vertices.size());
  for (std::size_t i = 0; i < keyed.size(); ++i)
    order[i] = static_cast<std::uint32_t>(keyed[i] & 0x7FFFFFFFu);
  return order;
}

}  // namespace varnelo
