#include "processing/InsertionOrder.h"

#include <bit>
#include <cstdint>

namespace varnelo {

namespace {

// The positions of the original list not drawn yet: a bit per position in words of 64, and
// a Fenwick tree over the words' counts. Both stay in the cache for a million positions
// (128 KiB and 64 KiB), where a tree over the positions themselves would not.
class RemainingPositions {
 public:
  // The words run up to a power of two, the ones past the list empty: a search then never
  // steps past the tree, and it needs no branch that the random draws would mispredict.
  explicit RemainingPositions(std::size_t n)
      : m_bits(std::bit_ceil((n + 63) / 64), 0),
        m_tree(m_bits.size() + 1, 0),
        m_top(n == 0 ? 0 : m_bits.size()) {
    for (std::size_t w = 0; w < n / 64; ++w) m_bits[w] = ~std::uint64_t{0};
    if (n % 64 != 0) m_bits[n / 64] = (std::uint64_t{1} << (n % 64)) - 1;
    // Node i covers words (i - lowbit(i), i]: each node passes its sum on to its parent.
    for (std::size_t i = 1; i < m_tree.size(); ++i) {
      m_tree[i] += static_cast<std::uint32_t>(std::popcount(m_bits[i - 1]));
      const std::size_t parent = i + (i & (~i + 1));
      if (parent < m_tree.size()) m_tree[parent] += m_tree[i];
    }
  }

  // Position (0-based) of the k-th (0-based) remaining entry.
  std::size_t Find(std::size_t k) const {
    std::size_t word = 0;  // words before the one holding the entry
    std::size_t rest = k + 1;
    for (std::size_t step = m_top; step > 0; step >>= 1) {
      const std::size_t next = word + step;
      const std::size_t below = m_tree[next];
      const bool further = below < rest;
      word = further ? next : word;
      rest -= further ? below : 0;
    }
    return 64 * word + SelectBit(m_bits[word], static_cast<unsigned>(rest - 1));
  }

  void Remove(std::size_t position) {
    m_bits[position / 64] &= ~(std::uint64_t{1} << (position % 64));
    for (std::size_t i = position / 64 + 1; i < m_tree.size(); i += i & (~i + 1)) --m_tree[i];
  }

 private:
  // The position of the r-th (0-based) set bit of bits, which has more than r.
  static unsigned SelectBit(std::uint64_t bits, unsigned r) {
    unsigned base = 0;
    for (unsigned width = 32; width >= 8; width /= 2) {
      const std::uint64_t low = bits & ((std::uint64_t{1} << width) - 1);
      const auto below = static_cast<unsigned>(std::popcount(low));
      if (r >= below) {
        r -= below;
        bits >>= width;
        base += width;
      } else {
        bits = low;
      }
    }
    for (;; bits &= bits - 1) {
      if (r-- == 0) return base + static_cast<unsigned>(std::countr_zero(bits));
    }
  }

  std::vector<std::uint64_t> m_bits;
  std::vector<std::uint32_t> m_tree;
  std::size_t m_top;
};

}  // namespace

std::vector<std::uint32_t> DrawInsertionPositions(std::size_t count, Random15& random) {
  std::vector<std::uint32_t> positions;
  positions.reserve(count);
  RemainingPositions remaining(count);
  for (std::size_t n = count; n > 0; --n) {
    const std::size_t k = DrawIndex(n, random.Next());
    const std::size_t position = remaining.Find(k);
    remaining.Remove(position);
    positions.push_back(static_cast<std::uint32_t>(position));
  }
  return positions;
}

std::vector<Vertex25D*> TakeInQueueOrder(std::vector<Vertex25D*>& vertices,
                                         const std::vector<std::uint32_t>& positions) {
  std::vector<Vertex25D*> queue;
  queue.reserve(positions.size());
  // Apart from the draws: these reads do not wait for one another.
  for (const std::uint32_t position : positions) queue.push_back(vertices[position]);
  vertices.clear();
  vertices.shrink_to_fit();
  return queue;
}

std::vector<Vertex25D*> DrawInsertionQueue(std::vector<Vertex25D*>& vertices, Random15& random) {
  return TakeInQueueOrder(vertices, DrawInsertionPositions(vertices.size(), random));
}

}  // namespace varnelo
