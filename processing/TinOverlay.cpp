/*
 * Finds the base face at a point, walking from a remembered face first, and cuts a convex polygon
 * down to one face, leaving the piece in m_piece. Both read a negative side value as outside.
 */
#include "processing/TinOverlay.h"

#include <algorithm>

namespace varnelo {

TinOverlay::TinOverlay(const FaceIndex& base) : m_base(base), m_marks(base.FaceCount(), 0) {}

void TinOverlay::NextSearch() {
  // At a wrap to 0, the value of fresh marks, old marks could match again, so numbering restarts
  // at 1.
  if (++m_search == 0) {
    std::fill(m_marks.begin(), m_marks.end(), 0u);
    m_search = 1;
  }
}

std::uint32_t TinOverlay::Start(double x, double y) const {
  constexpr int kSteps = 6;
  std::uint32_t face = m_hint;
  // Leaving the base or using up the steps falls back to the full Locate.
  for (int step = 0; face != kNoFace && step < kSteps; ++step) {
    int outside = -1;
    for (int k = 0; k < 3 && outside < 0; ++k) {
      if (m_base.Side(face, k).At(x, y) < 0.0) outside = k;
    }
    if (outside < 0) return face;
    face = m_base.Neighbour(face, outside);
  }
  return m_base.Locate(x, y);
}

bool TinOverlay::Clip(const ConvexPolygon& polygon, std::uint32_t face) {
  // A side that leaves the whole polygon inside is passed over: most sides of most faces do.
  const ConvexPolygon* current = &polygon;
  ConvexPolygon* free = &m_piece;
  ConvexPolygon* spare = &m_work;
  for (int k = 0; k < 3; ++k) {
    const SideLine side = m_base.Side(face, k);
    bool cuts = false;
    for (const ClipVertex& v : *current) {
      if (side.At(v.x, v.y) < 0.0) {
        cuts = true;
        break;
      }
    }
    if (!cuts) continue;
    ClipByLine(*current, side, k, *free, m_values);
    if (free->empty()) return false;
    current = free;
    // The next cut must not write into the polygon it reads.
    std::swap(free, spare);
  }
  if (current == &polygon) {
    m_piece = polygon;
  } else if (current != &m_piece) {
    // Two cuts end in m_work, one or three in m_piece.
    m_piece.swap(m_work);
  }
  return true;
}

}  // namespace varnelo
