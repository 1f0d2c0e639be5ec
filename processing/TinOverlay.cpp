#include "processing/TinOverlay.h"

#include <algorithm>

namespace varnelo {

TinOverlay::TinOverlay(const FaceIndex& base) : m_base(base), m_marks(base.FaceCount(), 0) {}

void TinOverlay::NextSearch() {
  if (++m_search == 0) {
    std::fill(m_marks.begin(), m_marks.end(), 0u);
    m_search = 1;
  }
}

bool TinOverlay::Clip(const ConvexPolygon& polygon, std::uint32_t face) {
  ClipByLine(polygon, m_base.Side(face, 0), 0, m_work, m_values);
  if (m_work.empty()) return false;
  ClipByLine(m_work, m_base.Side(face, 1), 1, m_piece, m_values);
  if (m_piece.empty()) return false;
  ClipByLine(m_piece, m_base.Side(face, 2), 2, m_work, m_values);
  if (m_work.empty()) return false;
  m_piece.swap(m_work);
  return true;
}

}  // namespace varnelo
