#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Mesh25D.h"
#include "processing/Random15.h"

namespace varnelo {

// Moves every vertex into an insertion queue in random order and leaves the list empty.
// Each draw r takes the k-th of the n vertices still in the list, k = trunc(n × r / 32768),
// so the remaining ones keep their relative order; the TIN build takes the queue from its
// back. An order-statistics tree finds the k-th remaining vertex, so the whole draw costs
// O(n log n) instead of shifting the list at every removal.
std::vector<Vertex25D*> DrawInsertionQueue(std::vector<Vertex25D*>& vertices, Random15& random);

// The same in two steps: the draws alone, as positions in a list of `count` vertices in
// queue order (they depend on nothing but the count and the generator), then the vertices
// at those positions moved into the queue, the list left empty.
std::vector<std::uint32_t> DrawInsertionPositions(std::size_t count, Random15& random);
std::vector<Vertex25D*> TakeInQueueOrder(std::vector<Vertex25D*>& vertices,
                                         const std::vector<std::uint32_t>& positions);

// The index of one draw: trunc(n × (r × 2^-15)).
inline std::size_t DrawIndex(std::size_t n, std::int32_t r) {
  return static_cast<std::size_t>(static_cast<double>(n) * (static_cast<double>(r) * 0.000030517578125));
}

}  // namespace varnelo
