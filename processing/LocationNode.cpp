#include "processing/LocationNode.h"

namespace varnelo {

bool PointLocator::Locate(double x, double y, Face25D*& leaf, bool& inside) const {
  if (m_root->m_node.IsLeaf()) {
    const PointClass where = m_root->ClassifyPoint(x, y);
    if (where == PointClass::Outside) return false;
    leaf = m_root;
    inside = where == PointClass::Inside;
    return true;
  }
  m_stack.clear();
  m_stack.push_back({m_root, 0});
  while (!m_stack.empty()) {
    Level& level = m_stack.back();
    const LocationNode& node = level.face->m_node;
    if (level.next == node.m_childCount) {
      m_stack.pop_back();  // no child of this node leads to a leaf: back to its parent
      continue;
    }
    Face25D* child = m_faces[static_cast<std::size_t>(node.m_children[level.next++])];
    const PointClass where = child->ClassifyPoint(x, y);
    if (where == PointClass::Outside) continue;
    if (child->m_node.IsLeaf()) {
      // A leaf that accepted the point in its parent's loop accepts it again on its own.
      leaf = child;
      inside = where == PointClass::Inside;
      return true;
    }
    m_stack.push_back({child, 0});
  }
  return false;
}

}  // namespace varnelo
