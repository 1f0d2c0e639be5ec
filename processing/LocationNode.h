#pragma once

#include <atomic>
#include <cstdint>

#include "geometry/Mesh25D.h"

namespace varnelo {

// A face's node in the point-location history of a TIN build: the faces that replaced it.
//
// The children of a node are always made one after another (the three faces of a face
// split, the two of a side split, the two of a flip), so a node names its first child and
// a count. Every child's corners are corners of this face or one more vertex, the split
// vertex: the new vertex of a split, or across a flipped edge the far corner of the other
// face. The node keeps that vertex's position and, per child corner, where it comes from,
// so a search classifies the point against the children without loading their faces or
// vertices: one record per level instead of one face and three vertices per child.
struct LocationNode {
  static constexpr std::uint32_t kMaxChildren = 3;
  static constexpr std::uint32_t kFromSplit = 3;  // corner code: the split vertex

  // The position of the split vertex once the node has children; until then the node's
  // face, which is released when it is replaced.
  union {
    PlanarPoint m_split{};
    Face25D* m_face;
  };
  std::int32_t m_firstChild = kNoIndex;
  std::uint32_t m_shape = 0;  // child count and corner codes, see below

  std::uint32_t ChildCount() const { return m_shape & 3u; }
  bool IsLeaf() const { return ChildCount() == 0; }
  // Corner k of child i: corner 0-2 of this face, or kFromSplit.
  std::uint32_t CornerCode(std::uint32_t i, std::uint32_t k) const {
    return (m_shape >> (4 + 6 * i + 2 * k)) & 3u;
  }

  // The shape with child i added, its corners coded as in CornerCode.
  static std::uint32_t WithChild(std::uint32_t shape, std::uint32_t i, std::uint32_t codes) {
    return ((shape & ~3u) | (i + 1)) | (codes << (4 + 6 * i));
  }
  // The child count and corner codes as a search on any thread may read them: once the
  // count is seen, the children and m_firstChild and m_split are there too.
  std::uint32_t PublishedShape() const {
    return std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(m_shape))
        .load(std::memory_order_acquire);
  }
};

}  // namespace varnelo
