#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Mesh25D.h"

namespace varnelo {

// Finds the current face of a TIN build that holds a point, walking the history of faces
// (each face's LocationNode) from the root, the enclosing triangle. The children of a node
// are named by their position in the build's face list, which is read here.
//
// The walk goes through the children in the order they were added and descends into the
// first one that does not classify the point as Outside; if no leaf below that child holds
// the point (possible through the classification tolerances), it returns to the next
// sibling. The backtracking uses an explicit stack, so a deep history cannot overflow the
// call stack.
class PointLocator {
 public:
  PointLocator(const std::vector<Face25D*>& faces, Face25D& root) : m_faces(faces), m_root(&root) {}

  // On success sets leaf to the current face that holds (x, y) and inside to whether the
  // point is strictly inside it; on failure leaves both unchanged.
  bool Locate(double x, double y, Face25D*& leaf, bool& inside) const;

  Face25D& Root() const { return *m_root; }

 private:
  struct Level {
    const Face25D* face;
    std::uint8_t next;  // the next child to try
  };

  const std::vector<Face25D*>& m_faces;
  Face25D* m_root;
  mutable std::vector<Level> m_stack;  // reused between calls
};

}  // namespace varnelo
