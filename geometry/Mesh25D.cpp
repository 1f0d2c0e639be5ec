/*
 * Builds and edits the linked records of a triangle mesh. Pools own the records, while the lists
 * hold plain pointers whose positions are repeated in each record's m_index, so appending sets
 * both together. Faces point to corners and edges, and edges point back to the faces on their two
 * sides, so replacing or removing a face has to update its edges too. Changes to the mesh step its
 * revision, and replacing the whole content starts a new series.
 */
#include "geometry/Mesh25D.h"

#include <atomic>
#include <utility>

namespace varnelo {

Segment25D Edge25D::Segment() const {
  Segment25D s;
  s.Set(m_start->x, m_start->y, m_end->x, m_end->y);
  return s;
}

std::int32_t Face25D::EdgeOppositeVertex(const Vertex25D* corner) const {
  // Without this test a vertex foreign to the face would match the first edge that avoids it. For
  // corner 0, slots 0 and 2 touch it and the answer is 1.
  if (m_v[0] != corner && m_v[1] != corner && m_v[2] != corner) return kNoIndex;
  for (std::int32_t i = 0; i < 3; ++i) {
    const Edge25D* e = m_e[i];
    if (e->m_start != corner && e->m_end != corner) return i;
  }
  return kNoIndex;
}

// Vertex identity is by index; while a vertex is in a mesh its index is unique to its
// record, so comparing the records is the same test without reading the vertices.
std::int32_t Face25D::FindEdgeSlot(const Edge25D* edge, bool& reversed) const {
  reversed = false;
  for (std::int32_t i = 0; i < 3; ++i) {
    if (m_e[i] != edge) continue;
    const Vertex25D* here = m_v[i];
    const Vertex25D* next = m_v[(i + 1) % 3];
    if (edge->m_start == here && edge->m_end == next) return i;
    if (edge->m_start == next && edge->m_end == here) {
      reversed = true;
      return i;
    }
  }
  // Also reached when a slot holds the edge but the edge does not join that slot's two corners.
  return kNoIndex;
}

// Clears only the sides that still name this face, so an edge already handed to another face keeps
// its new neighbour. The face's own edge slots stay filled.
void Face25D::DetachFromEdges() const {
  for (Edge25D* e : m_e) {
    if (e->m_leftFace == this) {
      e->m_leftFace = nullptr;
    } else if (e->m_rightFace == this) {
      e->m_rightFace = nullptr;
    }
  }
}

// The new face takes the same side of the edge, so it must run along it in the same direction as
// this face, with the edge's ends as its corners 0 and 1 to suit slot 0. On false, neither the
// edge nor the new face has been changed.
bool Face25D::ReplaceFaceOnEdge(const Vertex25D* a, const Vertex25D* b, Face25D* newFace) const {
  for (std::int32_t i = 0; i < 3; ++i) {
    Edge25D* e = m_e[i];
    const bool joins = (e->m_start == a && e->m_end == b) || (e->m_start == b && e->m_end == a);
    if (!joins) continue;
    if (e->m_leftFace == this) {
      e->m_leftFace = newFace;
    } else if (e->m_rightFace == this) {
      e->m_rightFace = newFace;
    } else {
      return false;
    }
    newFace->m_e[0] = e;
    return true;
  }
  return false;
}

std::uint64_t Mesh25D::NewRevisionSeries() {
  static std::atomic<std::uint64_t> series{0};
  // The first series starts at 1 << 32, so no series starts at 0. Relaxed order is enough because
  // only the uniqueness of the number matters, not the order of other memory.
  return (series.fetch_add(1, std::memory_order_relaxed) + 1) << 32;
}

Vertex25D* Mesh25D::NewVertex(double x, double y, double z) {
  MarkChanged();
  return m_vertexPool.Create(Vertex25D{x, y, z, kNoIndex});
}

Vertex25D* Mesh25D::AddVertex(double x, double y, double z) {
  Vertex25D* v = NewVertex(x, y, z);
  AppendVertex(v);
  return v;
}

void Mesh25D::AppendVertex(Vertex25D* vertex) {
  MarkChanged();
  vertex->m_index = static_cast<std::int32_t>(m_vertices.size());
  m_vertices.push_back(vertex);
}

Face25D* Mesh25D::NewFace(Vertex25D* a, Vertex25D* b, Vertex25D* c) {
  MarkChanged();
  Face25D* f = nullptr;
  if (m_releasedFaces.empty()) {
    f = m_facePool.Create();
  } else {
    // The last face released is taken first and reset, so its old index and edges do not carry
    // over.
    f = m_releasedFaces.back();
    m_releasedFaces.pop_back();
    *f = Face25D{};
  }
  f->m_v = {a, b, c};
  return f;
}

Face25D* Mesh25D::AddFace(Vertex25D* a, Vertex25D* b, Vertex25D* c) {
  Face25D* f = NewFace(a, b, c);  // steps the revision
  f->m_index = static_cast<std::int32_t>(m_faces.size());
  m_faces.push_back(f);
  return f;
}

Edge25D* Mesh25D::AddEdge(Vertex25D* start, Vertex25D* end, Face25D* left, Face25D* right) {
  MarkChanged();
  Edge25D* e = m_edgePool.Create();
  e->m_start = start;
  e->m_end = end;
  e->m_leftFace = left;
  e->m_rightFace = right;
  e->m_index = static_cast<std::int32_t>(m_edges.size());
  m_edges.push_back(e);
  return e;
}

// Makes three new edges without looking for ones the corners already share, so it suits a face
// with no neighbours yet. Their right sides stay null.
void Mesh25D::LinkInitialEdges(Face25D& face) {
  Face25D* f = &face;
  Vertex25D* a = f->m_v[0];
  Vertex25D* b = f->m_v[1];
  Vertex25D* c = f->m_v[2];
  f->m_e[0] = AddEdge(a, b, f);
  f->m_e[1] = AddEdge(b, c, f);
  f->m_e[2] = AddEdge(c, a, f);
}

// The counts are additions to what exists, while the pools are asked for totals. The revision is
// not stepped, since the lists end with the same entries as before.
void Mesh25D::PrepareRecords(std::size_t vertices, std::size_t faces, std::size_t edges,
                             std::vector<unsigned char*>& fresh) {
  m_facePool.PrepareBlocks(m_facePool.Size() + faces, fresh);
  m_edgePool.PrepareBlocks(m_edgePool.Size() + edges, fresh);
  // Filling the lists writes every page of their storage now rather than while they grow.
  m_vertices.reserve(m_vertices.size() + vertices);
  m_edges.reserve(m_edges.size() + edges);
  const auto fill = [](auto& list) {
    const std::size_t size = list.size();
    list.resize(list.capacity());
    list.resize(size);
  };
  fill(m_vertices);
  fill(m_edges);
}

bool Mesh25D::ReorderVertexRecords(const std::vector<std::uint32_t>& order) {
  // A vertex made by NewVertex but never appended makes the pool larger than the list, and is
  // refused here because its pointer could not be redirected.
  if (!m_faces.empty() || !m_edges.empty() || !m_releasedFaces.empty() || m_facePool.Size() != 0 ||
      m_edgePool.Size() != 0 || m_vertexPool.Size() != m_vertices.size() ||
      order.size() != m_vertices.size()) {
    return false;
  }
  ObjectPool<Vertex25D> moved;
  std::vector<Vertex25D*> records(m_vertices.size(), nullptr);
  for (const std::uint32_t position : order) {
    // As the lengths are equal, refusing repeats and positions out of range proves that every slot
    // gets filled. With order {2, 0, 1} the first new record copies vertex 2 and goes into slot 2,
    // so its m_index still fits. Returning early leaves the mesh untouched, as only locals have
    // been written.
    if (position >= records.size() || records[position] != nullptr) return false;  // not a permutation
    records[position] = moved.Create(*m_vertices[position]);
  }
  // List and pool must change together, or the list would point at records of the other pool.
  m_vertices.swap(records);
  m_vertexPool.Swap(moved);
  MarkChanged();
  return true;
}

void Mesh25D::Swap(Mesh25D& other) noexcept {
  m_vertices.swap(other.m_vertices);
  m_faces.swap(other.m_faces);
  m_edges.swap(other.m_edges);
  std::swap(m_minX, other.m_minX);
  std::swap(m_minY, other.m_minY);
  std::swap(m_minZ, other.m_minZ);
  std::swap(m_maxX, other.m_maxX);
  std::swap(m_maxY, other.m_maxY);
  std::swap(m_maxZ, other.m_maxZ);
  m_vertexPool.Swap(other.m_vertexPool);
  m_edgePool.Swap(other.m_edgePool);
  m_facePool.Swap(other.m_facePool);
  m_releasedFaces.swap(other.m_releasedFaces);
  // Both meshes take new numbers, so nothing made from either before the swap still matches.
  m_revision = NewRevisionSeries();
  other.m_revision = NewRevisionSeries();
}

void Mesh25D::Clear() {
  m_vertices.clear();
  m_edges.clear();
  m_faces.clear();
  m_vertexPool.Clear();
  m_edgePool.Clear();
  m_facePool.Clear();
  m_releasedFaces.clear();
  // The minimum starts at the largest double and the maximum at the lowest, so the first finite
  // position widened in sets both.
  m_minX = m_minY = m_minZ = kResetMin;
  m_maxX = m_maxY = m_maxZ = kResetMax;
  m_revision = NewRevisionSeries();
}

}  // namespace varnelo
