/*
 * Grows the history of replaced faces and searches it from the root down to the current face
 * holding a point. AddFace enters new faces as leaves; AddChild then records them under the face
 * they replace, but the child count stays in m_staged until Publish stores it in the node. So both
 * faces must come from AddFace before AddChild links them, and searches see the children only
 * after Publish.
 */
#include "processing/LocationHierarchy.h"

#include <cassert>

#include "geometry/Orientation.h"

namespace varnelo {

Face25D* LocationHierarchy::AddFace(Vertex25D* a, Vertex25D* b, Vertex25D* c) {
  Face25D* f = m_mesh.NewFace(a, b, c);
  if (m_nodes.Size() == 0) {
    m_root = f;
    for (std::int32_t k = 0; k < 3; ++k) {
      // Copied by value, because searches still start from these corners once the root face has
      // been replaced.
      m_rootCorners[k] = f->Position(k);
      m_enclosing[At(k)] = f->Corner(k);
    }
  }
  // Read before Create adds the node, so the size is the new node's position: 0 for the first
  // face.
  f->m_index = static_cast<std::int32_t>(m_nodes.Size());
  m_nodes.Create()->m_face = f;
  return f;
}

void LocationHierarchy::AllowConcurrentSearches() {
  // Enough for every node an index can name: the table of blocks never moves.
  m_nodes.ReserveBlocks(std::size_t{1} << 31);
}

void LocationHierarchy::AddChild(const Face25D& parent, const Face25D& child, const Vertex25D* split) {
  LocationNode& node = NodeAt(parent.m_index);
  Staged* staged = nullptr;
  for (std::uint32_t s = 0; s < m_stagedCount; ++s) {
    if (m_staged[s].node == parent.m_index) staged = &m_staged[s];
  }
  if (staged == nullptr) {
    assert(node.IsLeaf() && m_stagedCount < 2);
    staged = &m_staged[m_stagedCount++];
    *staged = {parent.m_index, node.m_shape};
  }
  const std::uint32_t i = staged->shape & 3u;
  assert(i < LocationNode::kMaxChildren);
  assert(i == 0 || child.m_index == node.m_firstChild + static_cast<std::int32_t>(i));
  if (i == 0) {
    // Not read before Publish: the node is a leaf until then (its m_face gives way here).
    node.m_firstChild = child.m_index;
    node.m_split = split != nullptr ? PlanarPoint{split->x, split->y} : PlanarPoint{};
  }
  std::uint32_t codes = 0;
  for (std::uint32_t k = 0; k < 3; ++k) {
    const Vertex25D* v = child.m_v[k];
    std::uint32_t code = LocationNode::kFromSplit;
    for (std::uint32_t j = 0; j < 3; ++j) {
      if (parent.m_v[j] == v) {
        code = j;
        break;
      }
    }
    // Two bits per corner: for parent (A, B, C) and child (A, B, S), S being the split vertex, the
    // codes 0, 1 and 3 give 0 + 4 + 48 = 52.
    codes |= code << (2 * k);
  }
  staged->shape = LocationNode::WithChild(staged->shape, i, codes);
}

void LocationHierarchy::Publish() {
  for (std::uint32_t s = 0; s < m_stagedCount; ++s) {
    // Pairs with the acquire load in PublishedShape: a thread that sees the new count also sees
    // m_firstChild and m_split, written earlier.
    std::atomic_ref<std::uint32_t>(NodeAt(m_staged[s].node).m_shape)
        .store(m_staged[s].shape, std::memory_order_release);
  }
  m_stagedCount = 0;
}

// Works in the shared m_search, so despite the const two threads must not call this on one
// hierarchy at once.
std::optional<Location> LocationHierarchy::Locate(double x, double y) const {
  m_search.Start(*this, x, y);
  return m_search.Finish(*this);
}

namespace {

// Whether the triangle c has area and holds (x, y), its boundary included.
bool HasAreaAndHolds(const PlanarPoint (&c)[3], double x, double y) {
  return Orientation(c[0], c[1], c[2]) > 0 && HoldsExactly(c[0], c[1], c[2], {x, y});
}

}  // namespace

Face25D* LocationHierarchy::LocateExactly(double x, double y) const {
  if (FaceCount() == 0) return nullptr;
  PlanarPoint corners[3] = {m_rootCorners[0], m_rootCorners[1], m_rootCorners[2]};
  if (!HasAreaAndHolds(corners, x, y)) return nullptr;
  std::int32_t node = 0;
  for (;;) {
    const LocationNode& n = NodeAt(node);
    const std::uint32_t shape = n.PublishedShape();
    const std::uint32_t count = shape & 3u;
    if (count == 0) return &LeafFace(node);
    std::uint32_t i = 0;
    PlanarPoint child[3];
    for (; i < count; ++i) {
      for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t code = n.CornerCode(i, k);
        child[k] = code == LocationNode::kFromSplit ? n.m_split : corners[code];
      }
      if (HasAreaAndHolds(child, x, y)) break;
    }
    if (i == count) return nullptr;  // a gap in the history: cannot happen with sound faces
    node = n.m_firstChild + static_cast<std::int32_t>(i);
    // Corner codes are relative to the node's own face, so the chosen child's corners become the
    // reference for the next level.
    for (std::uint32_t k = 0; k < 3; ++k) corners[k] = child[k];
  }
}

}  // namespace varnelo
