#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "geometry/Planar.h"
#include "geometry/Predicates.h"
#include "support/ObjectPool.h"

namespace varnelo {

struct Vertex25D;
struct Edge25D;
struct Face25D;

// Positions in the mesh's lists, in a build's history and among a face's three slots are
// 32-bit numbers, as the records keep them; kNoIndex names none, the "no position" value of
// every m_index and slot search.
inline constexpr std::int32_t kNoIndex = -1;

// The position an index names, as a subscript: never kNoIndex.
constexpr std::size_t At(std::int32_t index) {
  assert(index != kNoIndex);
  return static_cast<std::size_t>(index);
}

// Whether `list` holds `record` at the position its m_index names.
template <typename Record>
bool IsAtIndex(const std::vector<Record*>& list, const std::type_identity_t<Record>* record) {
  return record->m_index >= 0 && static_cast<std::size_t>(record->m_index) < list.size() &&
         list[static_cast<std::size_t>(record->m_index)] == record;
}

// The planar part of a triangle, corners counter-clockwise when used in the mesh.
struct Triangle25D {
  PlanarPoint m_a{};
  PlanarPoint m_b{};
  PlanarPoint m_c{};

  PointClass ClassifyPoint(double x, double y) const { return varnelo::ClassifyPoint(m_a, m_b, m_c, x, y); }
};

struct Vertex25D {
  double x;
  double y;
  double z;
  std::int32_t m_index = kNoIndex;
};

// An edge runs from m_start to m_end; m_leftFace is the face in whose own corner order
// the edge runs that way, m_rightFace the other one (nullptr on the outer boundary).
// The segment (start, end, direction) is not stored: vertices never move, so it is
// computed from the end vertices when asked for, which keeps the millions of edges of a
// large build small.
struct Edge25D {
  Vertex25D* m_start = nullptr;
  Vertex25D* m_end = nullptr;
  Face25D* m_leftFace = nullptr;
  Face25D* m_rightFace = nullptr;
  std::int32_t m_index = kNoIndex;

  Segment25D Segment() const;
};

/*            v[2]
 *            /  \
 *     e[2]  /    \  e[1]         corners counter-clockwise;
 *          /      \              slot i holds the edge from
 *      v[0] ------ v[1]          corner i to corner (i+1) mod 3
 *             e[0]
 *
 * The corners A, B, C are read through the corner vertices instead of being copied into
 * the face: they are equal at all times, and a build keeps every face it ever made. The
 * face's node in the point-location history of a build lives in the build's node list at
 * the face's m_index (processing/LocationNode.h).
 */
struct Face25D {
  std::array<Vertex25D*, 3> m_v{};
  std::array<Edge25D*, 3> m_e{};
  std::int32_t m_index = kNoIndex;

  // The corner and the side in slot k.
  Vertex25D* Corner(std::int32_t k) const { return m_v[At(k)]; }
  Edge25D* Side(std::int32_t k) const { return m_e[At(k)]; }
  PlanarPoint Position(std::int32_t k) const { return {m_v[At(k)]->x, m_v[At(k)]->y}; }

  PointClass ClassifyPoint(double x, double y) const {
    return varnelo::ClassifyPoint({m_v[0]->x, m_v[0]->y}, {m_v[1]->x, m_v[1]->y}, {m_v[2]->x, m_v[2]->y}, x,
                                  y);
  }

  // First slot whose edge avoids the corner; kNoIndex when it is no corner of the face.
  std::int32_t EdgeOppositeVertex(const Vertex25D* corner) const;
  // Slot holding the edge, and whether it runs against the face's order; kNoIndex when
  // the edge is no side of the face.
  std::int32_t FindEdgeSlot(const Edge25D* edge, bool& reversed) const;
  // On the side joining a and b, makes the edge name newFace instead of this face and
  // puts the edge into newFace's slot 0.
  bool ReplaceFaceOnEdge(const Vertex25D* a, const Vertex25D* b, Face25D* newFace) const;
  // The edges stop naming this face: it leaves the mesh, and its sides border nothing there.
  void DetachFromEdges() const;
};

class Mesh25D {
 public:
  static constexpr double kResetMin = std::numeric_limits<double>::max();
  static constexpr double kResetMax = -std::numeric_limits<double>::max();

  Mesh25D() = default;
  Mesh25D(const Mesh25D&) = delete;
  Mesh25D& operator=(const Mesh25D&) = delete;
  ~Mesh25D() { Clear(); }

  // The lists; the records themselves live in the pools below and die with Clear.
  std::vector<Vertex25D*> m_vertices;
  std::vector<Face25D*> m_faces;
  std::vector<Edge25D*> m_edges;

  double m_minX = kResetMin;
  double m_minY = kResetMin;
  double m_minZ = kResetMin;
  double m_maxX = kResetMax;
  double m_maxY = kResetMax;
  double m_maxZ = kResetMax;

  Vertex25D* AddVertex(double x, double y, double z);
  // Widens the extents to take in the position.
  void WidenExtents(double x, double y, double z) {
    m_minX = std::min(m_minX, x);
    m_minY = std::min(m_minY, y);
    m_minZ = std::min(m_minZ, z);
    m_maxX = std::max(m_maxX, x);
    m_maxY = std::max(m_maxY, y);
    m_maxZ = std::max(m_maxZ, z);
  }
  // Appends a vertex record made by NewVertex (the mesh already owns it).
  void AppendVertex(Vertex25D* vertex);
  Face25D* AddFace(Vertex25D* a, Vertex25D* b, Vertex25D* c);
  // A face record owned by the mesh but not in m_faces (the faces of a TIN build), made
  // anew or taken from the released ones.
  Face25D* NewFace(Vertex25D* a, Vertex25D* b, Vertex25D* c);
  // Gives back a record made by NewFace that nothing reads any more (a face a TIN build
  // replaced); the next NewFace reuses it while it is likely still in the cache.
  void ReleaseFace(Face25D* face) {
    MarkChanged();
    m_releasedFaces.push_back(face);
  }
  Edge25D* AddEdge(Vertex25D* start, Vertex25D* end, Face25D* left, Face25D* right = nullptr);
  // Makes the vertex records anew in the order given by `order` (positions in the vertex
  // list, each once); the list keeps its order and its pointers follow. Only for a mesh of
  // vertices alone, with no record outside the list: anything else may point at the old
  // records, and then nothing is moved (returns false).
  bool ReorderVertexRecords(const std::vector<std::uint32_t>& order);
  // Edges (a, b), (b, c), (c, a) of the face's corners, with the face as their left face.
  void LinkInitialEdges(Face25D& face);
  void Clear();
  // Exchanges everything with other, records included: a build made aside takes the place of
  // the mesh only once it is complete. Pointers to the records stay valid.
  void Swap(Mesh25D& other) noexcept;
  // Makes ready room for `vertices` more entries of the vertex list, `faces` more face
  // records made by NewFace and `edges` more edges, so that making them allocates nothing.
  // Fresh blocks whose pages are still to be touched are added to `fresh`.
  void PrepareRecords(std::size_t vertices, std::size_t faces, std::size_t edges,
                      std::vector<unsigned char*>& fresh);

  // A vertex owned by the mesh but not in m_vertices (a TIN build's insertion queue).
  Vertex25D* NewVertex(double x, double y, double z);

  // A number that every change of the mesh changes, for what is made from a mesh and kept
  // (a drawing copy, a face index) to tell whether it still shows it. A new mesh, Clear and
  // Swap start a new series of numbers that no other mesh has had; each member that adds,
  // releases or reorders records steps it. Code that edits the lists or the records itself
  // calls MarkChanged.
  std::uint64_t Revision() const { return m_revision; }
  void MarkChanged() { ++m_revision; }

 private:
  // The first number of a series no mesh has had: 2^32 steps apart, more changes than the
  // records of any mesh that fits in memory.
  static std::uint64_t NewRevisionSeries();

  ObjectPool<Vertex25D> m_vertexPool;
  ObjectPool<Edge25D> m_edgePool;
  ObjectPool<Face25D> m_facePool;
  std::vector<Face25D*> m_releasedFaces;
  std::uint64_t m_revision = NewRevisionSeries();
};

}  // namespace varnelo
