#include "processing/InsertionOrder.h"

#include <bit>
#include <cstdint>

namespace varnelo {

namespace {

// Fenwick tree over the positions of the original list; a position counts 1 while its
// vertex has not been drawn.
class RemainingPositions {
 public:
  explicit RemainingPositions(std::size_t n) : m_tree(n + 1), m_top(n == 0 ? 0 : std::bit_floor(n)) {
    // Every position present: node i covers lowbit(i) positions.
    for (std::size_t i = 1; i <= n; ++i) m_tree[i] = static_cast<std::uint32_t>(i & (~i + 1));
  }

  // Position (0-based) of the k-th (0-based) remaining entry.
  std::size_t Find(std::size_t k) const {
    std::size_t pos = 0;
    std::size_t rest = k + 1;
    for (std::size_t step = m_top; step > 0; step >>= 1) {
      const std::size_t next = pos + step;
      if (next < m_tree.size() && m_tree[next] < rest) {
        pos = next;
        rest -= m_tree[next];
      }
    }
    return pos;  // the 1-based answer is pos + 1
  }

  void Remove(std::size_t position) {
    for (std::size_t i = position + 1; i < m_tree.size(); i += i & (~i + 1)) --m_tree[i];
  }

 private:
  std::vector<std::uint32_t> m_tree;
  std::size_t m_top;
};

}  // namespace

std::vector<Vertex25D*> DrawInsertionQueue(std::vector<Vertex25D*>& vertices, Random15& random) {
  const std::size_t count = vertices.size();
  std::vector<Vertex25D*> queue;
  queue.reserve(count);
  RemainingPositions remaining(count);
  for (std::size_t n = count; n > 0; --n) {
    const std::size_t k = DrawIndex(n, random.Next());
    const std::size_t position = remaining.Find(k);
    remaining.Remove(position);
    queue.push_back(vertices[position]);
  }
  vertices.clear();
  vertices.shrink_to_fit();
  return queue;
}

}  // namespace varnelo
