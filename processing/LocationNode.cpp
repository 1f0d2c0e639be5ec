#include "processing/LocationNode.h"

#include <cassert>

namespace varnelo {

namespace {

PlanarPoint Corner(const Face25D& f, int k) {
  return {f.m_v[static_cast<std::size_t>(k)]->x, f.m_v[static_cast<std::size_t>(k)]->y};
}

}  // namespace

Face25D* LocationHierarchy::AddFace(Vertex25D* a, Vertex25D* b, Vertex25D* c) {
  Face25D* f = m_mesh.NewFace(a, b, c);
  f->m_index = static_cast<std::int32_t>(m_nodes.Size());
  m_nodes.Create();
  return f;
}

void LocationHierarchy::AddChild(const Face25D& parent, const Face25D& child, const Vertex25D* split) {
  LocationNode& node = NodeAt(parent.m_index);
  const std::uint32_t i = node.ChildCount();
  assert(i < LocationNode::kMaxChildren);
  assert(i == 0 || child.m_index == node.m_firstChild + static_cast<std::int32_t>(i));
  if (i == 0) {
    node.m_firstChild = child.m_index;
    if (split != nullptr) node.m_split = {split->x, split->y};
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
  node.SetChild(i, codes);
}

bool LocationHierarchy::Locate(double x, double y, Face25D*& leaf, bool& inside) const {
  if (m_nodes.Size() == 0) return false;
  const Face25D& root = Root();
  const PlanarPoint rootCorners[3] = {Corner(root, 0), Corner(root, 1), Corner(root, 2)};
  if (NodeAt(0).IsLeaf()) {
    const PointClass where = ClassifyPoint(rootCorners[0], rootCorners[1], rootCorners[2], x, y);
    if (where == PointClass::Outside) return false;
    leaf = &Root();
    inside = where == PointClass::Inside;
    return true;
  }
  m_stack.clear();
  m_stack.push_back({0, 0, {rootCorners[0], rootCorners[1], rootCorners[2]}});
  while (!m_stack.empty()) {
    Level& level = m_stack.back();
    const LocationNode& node = NodeAt(level.node);
    if (level.next == node.ChildCount()) {
      m_stack.pop_back();  // no child of this node leads to a leaf: back to its parent
      continue;
    }
    const std::uint32_t i = level.next++;
    if (i == 0) {
      // The children's nodes lie side by side: fetch them while the point is classified.
      __builtin_prefetch(&NodeAt(node.m_firstChild));
      __builtin_prefetch(&NodeAt(node.m_firstChild + static_cast<std::int32_t>(node.ChildCount()) - 1));
    }
    PlanarPoint corners[3];
    for (std::uint32_t k = 0; k < 3; ++k) {
      const std::uint32_t code = node.CornerCode(i, k);
      corners[k] = code == LocationNode::kFromSplit ? node.m_split : level.corners[code];
    }
    const PointClass where = ClassifyPoint(corners[0], corners[1], corners[2], x, y);
    if (where == PointClass::Outside) continue;
    const std::int32_t child = node.m_firstChild + static_cast<std::int32_t>(i);
    if (NodeAt(child).IsLeaf()) {
      // A leaf that accepted the point in its parent's loop accepts it again on its own.
      leaf = &FaceAt(child);
      inside = where == PointClass::Inside;
      return true;
    }
    m_stack.push_back({child, 0, {corners[0], corners[1], corners[2]}});
  }
  return false;
}

}  // namespace varnelo
