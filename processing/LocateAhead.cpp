#include "processing/LocateAhead.h"

#include <cassert>

namespace varnelo {

void LocateAhead::Add(double x, double y) {
  assert(!IsFull());
  m_searches[(m_head + m_count) % kWindow].Start(m_history, x, y);
  ++m_count;
}

bool LocateAhead::Next(Face25D*& leaf, bool& inside) {
  assert(!IsEmpty());
  LocationSearch& mine = m_searches[m_head];
  while (mine.Step(m_history)) {
    for (std::size_t k = 1; k < m_count; ++k) {
      LocationSearch& other = m_searches[(m_head + k) % kWindow];
      if (!other.Step(m_history)) other.PrefetchLeaf(m_history);
    }
  }
  const bool found = mine.Finish(m_history, leaf, inside);
  m_head = (m_head + 1) % kWindow;
  --m_count;
  return found;
}

}  // namespace varnelo
