#pragma once

#include <array>
#include <cstddef>

#include "processing/LocationNode.h"

namespace varnelo {

// Locates a sequence of points in order, each one when its turn comes, while the searches
// of the next few points advance in between. A search waits for memory at almost every
// step down the history; interleaving several lets those waits overlap. The results are
// those of Locate at each point's turn (see LocationSearch).
class LocateAhead {
 public:
  static constexpr std::size_t kWindow = 8;

  explicit LocateAhead(const LocationHierarchy& history) : m_history(history) {}
  LocateAhead(const LocateAhead&) = delete;
  LocateAhead& operator=(const LocateAhead&) = delete;

  bool IsFull() const { return m_count == kWindow; }
  bool IsEmpty() const { return m_count == 0; }
  // Appends a point to locate after those added before; the window must not be full.
  void Add(double x, double y);
  // Locates the oldest point added, as Locate would now, and removes it from the window.
  bool Next(Face25D*& leaf, bool& inside);

 private:
  const LocationHierarchy& m_history;
  std::array<LocationSearch, kWindow> m_searches;
  std::size_t m_head = 0;  // the oldest point's search
  std::size_t m_count = 0;
};

}  // namespace varnelo
