#include "processing/PlaneOrder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "support/HugePageAllocator.h"

namespace varnelo {

namespace {

constexpr std::uint32_t kMaxOrder = 16;

// The cell of v along one axis: [lo, hi] spread over `side` cells.
std::uint32_t Cell(double v, double lo, double scale, std::uint32_t side) {
  const double c = (v - lo) * scale;
  if (!(c > 0.0)) return 0;
  return c >= side - 1 ? side - 1 : static_cast<std::uint32_t>(c);
}

// Keys in the upper 32 bits, positions in the lower. The sort scatters them over many
// places of a large array: huge pages spare most of the address translation misses.
using Keyed = std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>>;

// Sorts by the upper 32 bits, of which only the low `keyBits` are used, keeping the order
// of equal keys: a few counting passes instead of a comparison sort.
void RadixSortByKey(Keyed& items, std::uint32_t keyBits) {
  constexpr std::uint32_t kDigitBits = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
  Keyed scratch(items.size());
  for (std::uint32_t shift = 0; shift < keyBits; shift += kDigitBits) {
    std::vector<std::size_t> start(kBuckets + 1, 0);
    for (const std::uint64_t item : items) ++start[((item >> (32 + shift)) & (kBuckets - 1)) + 1];
    for (std::size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
    for (const std::uint64_t item : items) scratch[start[(item >> (32 + shift)) & (kBuckets - 1)]++] = item;
    items.swap(scratch);
  }
}

}  // namespace

std::uint32_t HilbertIndex(std::uint32_t x, std::uint32_t y, std::uint32_t order) {
  const std::uint32_t side = 1u << order;
  std::uint32_t d = 0;
  for (std::uint32_t s = side / 2; s > 0; s /= 2) {
    const std::uint32_t rx = (x & s) != 0 ? 1u : 0u;
    const std::uint32_t ry = (y & s) != 0 ? 1u : 0u;
    d += s * s * ((3 * rx) ^ ry);
    if (ry == 0) {  // turn the quadrant so that the curve runs on through it
      if (rx == 1) {
        x = side - 1 - x;
        y = side - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return d;
}

std::vector<std::uint32_t> HilbertOrder(const std::vector<Vertex25D*>& vertices, double minX, double minY,
                                        double maxX, double maxY) {
  // About four cells per vertex: finer cells would not change which vertices end up close.
  std::uint32_t order = 1;
  while (order < kMaxOrder && (std::size_t{1} << (2 * order)) < 4 * vertices.size()) ++order;
  const std::uint32_t side = 1u << order;
  const double spanX = maxX - minX;
  const double spanY = maxY - minY;
  const double scaleX = spanX > 0 && std::isfinite(spanX) ? (side - 1) / spanX : 0.0;
  const double scaleY = spanY > 0 && std::isfinite(spanY) ? (side - 1) / spanY : 0.0;
  const std::uint64_t last = std::uint64_t{1} << (2 * order);  // after every cell
  Keyed keyed(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vertex25D& v = *vertices[i];
    std::uint64_t key = last;
    if (std::isfinite(v.x) && std::isfinite(v.y))
      key = HilbertIndex(Cell(v.x, minX, scaleX, side), Cell(v.y, minY, scaleY, side), order);
    keyed[i] = (key << 32) | i;
  }
  RadixSortByKey(keyed, 2 * order + 1);
  std::vector<std::uint32_t> sorted(vertices.size());
  for (std::size_t i = 0; i < keyed.size(); ++i) sorted[i] = static_cast<std::uint32_t>(keyed[i]);
  return sorted;
}

}  // namespace varnelo
