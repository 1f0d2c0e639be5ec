#include "processing/LocationSearch.h"

#include "processing/LocationHierarchy.h"

namespace varnelo {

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
