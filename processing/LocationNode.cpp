#include "processing/LocationNode.h"

#include <cassert>

#include "geometry/Orientation.h"

namespace varnelo {

namespace {

PlanarPoint Corner(const Face25D& f, int k) {
  return {f.Corner(k)->x, f.Corner(k)->y};
}

}  // namespace

Face25D* LocationHierarchy::AddFace(Vertex25D* a, Vertex25D* b, Vertex25D* c) {
  Face25D* f = m_mesh.NewFace(a, b, c);
  if (m_nodes.Size() == 0) {
    m_root = f;
    for (int k = 0; k < 3; ++k) m_rootCorners[k] = Corner(*f, k);
  }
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
    codes |= code << (2 * k);
  }
  staged->shape = LocationNode::WithChild(staged->shape, i, codes);
}

void LocationHierarchy::Publish() {
  for (std::uint32_t s = 0; s < m_stagedCount; ++s) {
    std::atomic_ref<std::uint32_t>(NodeAt(m_staged[s].node).m_shape)
        .store(m_staged[s].shape, std::memory_order_release);
  }
  m_stagedCount = 0;
}

std::optional<Location> LocationHierarchy::Locate(double x, double y) const {
  m_search.Start(*this, x, y);
  return m_search.Finish(*this);
}

namespace {

// Whether the triangle a, b, c has area and holds (x, y), its boundary included.
bool HoldsExactly(const PlanarPoint (&c)[3], double x, double y) {
  const PlanarPoint p{x, y};
  return Orientation(c[0], c[1], c[2]) > 0 && Orientation(c[0], c[1], p) >= 0 &&
         Orientation(c[1], c[2], p) >= 0 && Orientation(c[2], c[0], p) >= 0;
}

}  // namespace

Face25D* LocationHierarchy::LocateExactly(double x, double y) const {
  if (FaceCount() == 0) return nullptr;
  PlanarPoint corners[3] = {m_rootCorners[0], m_rootCorners[1], m_rootCorners[2]};
  if (!HoldsExactly(corners, x, y)) return nullptr;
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
      if (HoldsExactly(child, x, y)) break;
    }
    if (i == count) return nullptr;  // a gap in the history: cannot happen with sound faces
    node = n.m_firstChild + static_cast<std::int32_t>(i);
    for (std::uint32_t k = 0; k < 3; ++k) corners[k] = child[k];
  }
}

void LocationSearch::Start(const LocationHierarchy& history, double x, double y) {
  m_x = x;
  m_y = y;
  m_stack.clear();
  if (history.FaceCount() == 0) {
    m_state = State::Failed;
    return;
  }
  const PlanarPoint* root = history.RootCorners();
  m_state = State::AtNode;
  m_prefetched = 0;
  m_node = 0;
  m_corners[0] = root[0];
  m_corners[1] = root[1];
  m_corners[2] = root[2];
  // Used only while the root is a leaf: a root with children is not classified itself.
  m_where = ClassifyPoint(root[0], root[1], root[2], x, y);
}

bool LocationSearch::Step(const LocationHierarchy& history) {
  if (m_state == State::Failed) return false;
  if (m_state == State::AtNode) {
    const LocationNode& node = history.NodeAt(m_node);
    const std::uint32_t shape = node.PublishedShape();
    const std::uint32_t count = shape & 3u;
    if (count == 0) return false;  // a leaf
    m_stack.push_back(
        {node.m_firstChild, shape, 0, node.m_split, {m_corners[0], m_corners[1], m_corners[2]}});
    m_state = State::Descending;
    // The children's records lie side by side; the next steps read them.
    __builtin_prefetch(&history.NodeAt(node.m_firstChild));
    __builtin_prefetch(&history.NodeAt(node.m_firstChild + static_cast<std::int32_t>(count) - 1));
    return true;
  }
  Level& level = m_stack.back();
  const std::uint32_t count = level.shape & 3u;
  if (level.next == count) {
    m_stack.pop_back();  // no child of this node leads to a leaf: back to its parent
    if (m_stack.empty()) m_state = State::Failed;
    return !m_stack.empty();
  }
  TryChild(level, level.next++);
  return true;
}

// Inlined: every step of every search runs it.
[[gnu::always_inline]] inline bool LocationSearch::TryChild(const Level& level, std::uint32_t i) {
  PlanarPoint corners[3];
  for (std::uint32_t k = 0; k < 3; ++k) {
    const std::uint32_t code = (level.shape >> (4 + 6 * i + 2 * k)) & 3u;
    corners[k] = code == LocationNode::kFromSplit ? level.split : level.corners[code];
  }
  const PointClass where = ClassifyPoint(corners[0], corners[1], corners[2], m_x, m_y);
  if (where == PointClass::Outside) return false;
  m_state = State::AtNode;
  m_prefetched = 0;
  m_node = level.firstChild + static_cast<std::int32_t>(i);
  m_corners[0] = corners[0];
  m_corners[1] = corners[1];
  m_corners[2] = corners[2];
  m_where = where;
  return true;
}

void LocationSearch::StartNear(const LocationHierarchy& history, double x, double y) {
  // Only a search that rests at a leaf below the root keeps a whole path to reuse.
  if (m_state != State::AtNode || m_stack.empty()) {
    Start(history, x, y);
    return;
  }
  m_x = x;
  m_y = y;
  // Each kept level is tried again from its first child, as a search from the root tries
  // it; the level below is kept only when the point goes into the same child as before.
  for (std::size_t depth = 0; depth < m_stack.size(); ++depth) {
    Level& level = m_stack[depth];
    const std::uint32_t before = level.next - 1;  // the child the last search went into
    const std::uint32_t count = level.shape & 3u;
    std::uint32_t i = 0;
    while (i < count && !TryChild(level, i)) ++i;
    level.next = i + 1;
    if (i == before && depth + 1 < m_stack.size()) continue;
    m_stack.resize(depth + 1);
    if (i == count) {
      level.next = count;
      m_state = State::Descending;  // no child takes the point: Step goes back up
    }
    return;
  }
}

bool LocationSearch::StepLevel(const LocationHierarchy& history) {
  for (;;) {
    const bool atNode = m_state == State::AtNode;
    if (!Step(history)) return false;
    if (atNode) return true;  // the node's children are on their way
  }
}

std::optional<Location> LocationSearch::Finish(const LocationHierarchy& history) {
  while (Step(history)) {
  }
  // A node reached through its parent accepted the point; only the root, while it is a
  // leaf, can rest here with Outside.
  if (m_state == State::Failed || m_where == PointClass::Outside) return std::nullopt;
  return Location{&history.LeafFace(m_node), m_where == PointClass::Inside};
}

void LocationSearch::PrefetchLeaf(const LocationHierarchy& history) {
  if (m_state != State::AtNode) return;
  const LocationNode& node = history.NodeAt(m_node);
  // Replaced since the search came to rest: its face is gone, and the search goes on later.
  if (!node.IsLeaf()) return;
  const Face25D* face = node.m_face;
  switch (m_prefetched++) {
    case 0:
      __builtin_prefetch(face);
      __builtin_prefetch(&node, 1);  // the insertion gives the node its children
      break;
    case 1:
      for (int k = 0; k < 3; ++k) {
        __builtin_prefetch(face->m_e[k]);
        __builtin_prefetch(face->m_v[k]);
      }
      break;
    case 2:
      for (const Edge25D* e : face->m_e)
        __builtin_prefetch(e->m_leftFace == face ? e->m_rightFace : e->m_leftFace);
      break;
    case 3:
      for (const Edge25D* e : face->m_e) {
        const Face25D* beyond = e->m_leftFace == face ? e->m_rightFace : e->m_leftFace;
        if (beyond == nullptr) continue;
        for (const Vertex25D* v : beyond->m_v) __builtin_prefetch(v);
      }
      break;
    default:
      break;
  }
}

}  // namespace varnelo
