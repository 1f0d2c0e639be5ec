#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/Mesh25D.h"
#include "processing/LocationNode.h"
#include "processing/LocationSearch.h"
#include "support/ObjectPool.h"

namespace varnelo {

// The history of a TIN build: a node for every face made during the build, at the position
// that is the face's m_index, and the search that finds the current face holding a point.
// The current faces are mesh records outside the mesh's face list, named by their leaves;
// a replaced face lives on only as the corners its node's parent records. The nodes belong
// to the hierarchy and die with it.
class LocationHierarchy {
 public:
  explicit LocationHierarchy(Mesh25D& mesh) : m_mesh(mesh) {}
  LocationHierarchy(const LocationHierarchy&) = delete;
  LocationHierarchy& operator=(const LocationHierarchy&) = delete;

  // Makes a face with a leaf node; its m_index is its position in the build's face list.
  Face25D* AddFace(Vertex25D* a, Vertex25D* b, Vertex25D* c);
  // Appends child to parent's children. Its corners must be corners of parent or split;
  // children of one parent are made in a row and share the split vertex. Searches see the
  // children only after Publish, all of a parent's at once: a search on another thread
  // must never find a node with part of its children.
  void AddChild(const Face25D& parent, const Face25D& child, const Vertex25D* split);
  void Publish();
  // Keeps the node table in place from now on, so that searches on another thread can read
  // published nodes while this one adds more.
  void AllowConcurrentSearches();
  // Makes the records for `nodes` nodes in all ready; fresh blocks go to `fresh` as in
  // ObjectPool::PrepareBlocks.
  void PrepareNodes(std::size_t nodes, std::vector<unsigned char*>& fresh) {
    m_nodes.PrepareBlocks(nodes, fresh);
  }

  std::size_t FaceCount() const { return m_nodes.Size(); }
  // The face of a leaf.
  Face25D& LeafFace(std::int32_t index) const { return *NodeAt(index).m_face; }
  LocationNode& NodeAt(std::int32_t index) { return m_nodes.At(varnelo::At(index)); }
  const LocationNode& NodeAt(std::int32_t index) const { return m_nodes.At(varnelo::At(index)); }
  // The enclosing face, until the first vertex replaces it.
  Face25D& Root() const { return *m_root; }
  // The corners of the enclosing face, where every search starts.
  const PlanarPoint* RootCorners() const { return m_rootCorners; }
  // Which corner of the enclosing face v is (0-2), kNoIndex for any other vertex. Compared by
  // record: no vertex is read, and the answer holds before and after the cleanup renumbers
  // the vertices and takes the enclosing ones out of the list.
  std::int32_t EnclosingCorner(const Vertex25D* v) const {
    for (std::int32_t k = 0; k < 3; ++k) {
      if (v == m_enclosing[At(k)]) return k;
    }
    return kNoIndex;
  }
  bool IsEnclosing(const Vertex25D* v) const {
    return v == m_enclosing[0] || v == m_enclosing[1] || v == m_enclosing[2];
  }
  // Whether f has an enclosing corner: the cleanup drops such faces.
  bool TouchesEnclosing(const Face25D& f) const {
    return IsEnclosing(f.m_v[0]) || IsEnclosing(f.m_v[1]) || IsEnclosing(f.m_v[2]);
  }

  // Finds the current face that holds (x, y), starting at the root. The search goes
  // through the children in the order they were added and descends into the first one
  // that does not classify the point as Outside; when no leaf below that child holds the
  // point (possible through the classification tolerances) it goes back to the next
  // sibling. Nothing when no leaf takes the point. The backtracking uses an explicit stack:
  // a deep history cannot overflow the call stack.
  std::optional<Location> Locate(double x, double y) const;
  // The same search with exact orientation tests instead of the tolerant classification:
  // at each level the first child that holds the point, boundary included, skipping flat
  // children (they cover nothing). Since the children of a sound face cover it exactly,
  // this finds a current face holding any point of the enclosing triangle. nullptr for a
  // point outside it.
  Face25D* LocateExactly(double x, double y) const;

 private:
  struct Staged {
    std::int32_t node;
    std::uint32_t shape;
  };

  Mesh25D& m_mesh;
  Staged m_staged[2]{};  // the parents given children since the last Publish
  std::uint32_t m_stagedCount = 0;
  Face25D* m_root = nullptr;
  PlanarPoint m_rootCorners[3]{};
  std::array<const Vertex25D*, 3> m_enclosing{};  // the root's corners
  ObjectPool<LocationNode> m_nodes;
  mutable LocationSearch m_search;  // reused between searches
};

}  // namespace varnelo
