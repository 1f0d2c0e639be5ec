#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/Mesh25D.h"
#include "support/ObjectPool.h"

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

// Where a search put a point: the current face that holds it, and whether the point lies
// strictly inside that face (otherwise on its boundary).
struct Location {
  Face25D* face = nullptr;
  bool inside = false;
};

class LocationHierarchy;

// One point's search through the history, taken a step at a time. Steps taken at any
// moment of the build stay valid later: a node's children never change once it has them,
// and a leaf only ever gains children. A search that stopped at a leaf which has been
// replaced since goes on from there, and so ends where a search from the root at the time
// of its last step ends. The build runs the searches of the next points in between, so
// that their waits for memory overlap.
class LocationSearch {
 public:
  // Starts at the root.
  void Start(const LocationHierarchy& history, double x, double y);
  // Starts a search that ends where Start's would. The levels of the last search's path
  // are tried again from what this search kept of them, without reading their nodes, as
  // long as the new point goes the same way; only the levels below its first turn of its
  // own read the history. Pays for a point near the one searched last.
  void StartNear(const LocationHierarchy& history, double x, double y);
  // One step: true when the search can go on, false once it rests at a leaf or failed.
  bool Step(const LocationHierarchy& history);
  // Steps until the search has asked for the records of the next level (the next step would
  // wait for them) or has ended: true when it can go on.
  bool StepLevel(const LocationHierarchy& history);
  // Runs the search to its end and gives the result of Locate.
  std::optional<Location> Finish(const LocationHierarchy& history);
  // Once the search rests at a leaf: asks for the memory that inserting the point will
  // read, a little more with each call (the face and its node, its sides and corners, the
  // faces beyond the sides and their corners), so that each call waits for nothing. Only
  // on the thread that builds the history: a leaf replaced since is left alone.
  void PrefetchLeaf(const LocationHierarchy& history);

 private:
  enum class State { AtNode, Descending, Failed };
  // A node whose children are being tried; it keeps what the tries need of its record.
  struct Level {
    std::int32_t firstChild;
    std::uint32_t shape;
    std::uint32_t next;  // the next child to try
    PlanarPoint split;
    PlanarPoint corners[3];
  };

  // Classifies the point against child i of level; unless it is Outside, the search rests
  // at that child from then on.
  bool TryChild(const Level& level, std::uint32_t i);

  double m_x = 0;
  double m_y = 0;
  State m_state = State::Failed;
  // AtNode: the node that accepted the point, its corners and the class it gave.
  std::int32_t m_node = 0;
  PlanarPoint m_corners[3]{};
  PointClass m_where = PointClass::Outside;
  int m_prefetched = 0;  // PrefetchLeaf calls since the search came to rest at m_node
  std::vector<Level> m_stack;
};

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
  ObjectPool<LocationNode> m_nodes;
  mutable LocationSearch m_search;  // reused between searches
};

}  // namespace varnelo
