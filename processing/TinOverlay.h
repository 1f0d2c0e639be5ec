#pragma once

#include <cstdint>
#include <vector>

#include "processing/ConvexClip.h"
#include "processing/FaceIndex.h"

namespace varnelo {

// Cuts convex polygons (a face of one TIN, or a part of one) by the faces of another TIN,
// the base: the pieces are where the polygon and one base face overlap, each convex, and
// together they cover the part of the polygon that the base covers. From the base face
// under the polygon's middle the search goes on across those sides of each face that cut
// the polygon, so it meets only the faces that overlap; where it reaches the base's outline
// or a hole it also goes through every face listed near the polygon, so that no piece beyond
// a gap in the base is missed. One search at a time: the marks of visited faces are its own.
class TinOverlay {
 public:
  explicit TinOverlay(const FaceIndex& base);

  // Calls visit(piece, baseFace) for every base face that the polygon (counter-clockwise,
  // relative to the base's origin) overlaps in more than a line, with the piece they share.
  template <typename Visit>
  void ForEachPiece(const ConvexPolygon& polygon, Visit&& visit) {
    if (polygon.size() < 3) return;
    NextSearch();
    const PlanarPoint middle = MeanCorner(polygon);
    const std::uint32_t start = Start(middle.x, middle.y);
    bool gap = start == kNoFace;
    if (!gap) {
      m_hint = start;
      Mark(start);
      m_stack.assign(1, start);
      while (!m_stack.empty()) {
        const std::uint32_t face = m_stack.back();
        m_stack.pop_back();
        if (!Clip(polygon, face)) {
          // The first face holds the middle: a polygon it misses is too thin to tell where
          // it lies from its middle alone.
          gap = gap || face == start;
          continue;
        }
        visit(static_cast<const ConvexPolygon&>(m_piece), face);
        for (const ClipVertex& v : m_piece) {
          if (v.m_side == kNoSide) continue;
          const std::uint32_t beyond = m_base.Neighbour(face, v.m_side);
          if (beyond == kNoFace) {
            gap = true;
          } else if (!IsMarked(beyond)) {
            Mark(beyond);
            m_stack.push_back(beyond);
          }
        }
      }
    }
    if (!gap) return;
    m_base.ForEachFaceNear(BoxOf(polygon), [&](std::uint32_t face) {
      if (IsMarked(face)) return;
      Mark(face);
      if (Clip(polygon, face)) visit(static_cast<const ConvexPolygon&>(m_piece), face);
    });
  }

 private:
  // A base face that holds (x, y): reached by a few steps across sides from the face of the
  // last search, which is usually near, or else looked up; kNoFace where none holds it.
  std::uint32_t Start(double x, double y) const;
  // The part of the polygon in the base face into m_piece, its sides along the face's sides
  // tagged with their slots; false when none.
  bool Clip(const ConvexPolygon& polygon, std::uint32_t face);
  void NextSearch();
  void Mark(std::uint32_t face) { m_marks[face] = m_search; }
  bool IsMarked(std::uint32_t face) const { return m_marks[face] == m_search; }

  const FaceIndex& m_base;
  std::vector<std::uint32_t> m_marks;
  std::uint32_t m_search = 0;
  std::uint32_t m_hint = kNoFace;
  std::vector<std::uint32_t> m_stack;
  ConvexPolygon m_piece;
  ConvexPolygon m_work;
  std::vector<double> m_values;
};

}  // namespace varnelo
