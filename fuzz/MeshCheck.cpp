/*
 * Walks a finished mesh and returns a description of the first broken rule it meets, or an empty
 * string. Vertices and edges are checked for matching index and position before the faces, because
 * the face checks look up corners and edges through those indexes. Each face is then tested for
 * its corners, its orientation and its three edge slots, in that order, so a pointer is matched
 * against its list before it is read for geometry.
 */
#include "fuzz/MeshCheck.h"

#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "geometry/Orientation.h"

namespace varnelo::fuzz {
namespace {

// The bounds test comes before the subscript, and the pointer comparison then rejects a record
// whose old index now belongs to another one.
template <typename T>
bool Listed(const std::vector<T*>& list, const T* item) {
  return item != nullptr && item->m_index >= 0 && static_cast<std::size_t>(item->m_index) < list.size() &&
         list[static_cast<std::size_t>(item->m_index)] == item;
}

}  // namespace

std::string MeshProblem(const Mesh25D& mesh, Orientation orientation) {
  for (std::size_t i = 0; i < mesh.m_vertices.size(); ++i) {
    if (mesh.m_vertices[i]->m_index != static_cast<std::int32_t>(i))
      return "vertex index " + std::to_string(i);
  }
  for (std::size_t i = 0; i < mesh.m_edges.size(); ++i) {
    const Edge25D& e = *mesh.m_edges[i];
    if (e.m_index != static_cast<std::int32_t>(i)) return "edge index " + std::to_string(i);
  }
  // Gathered before the loop because an edge may name a face further down the list. A removed face
  // is looked up by address alone and is not read.
  std::unordered_set<const Face25D*> live(mesh.m_faces.begin(), mesh.m_faces.end());
  for (std::size_t i = 0; i < mesh.m_faces.size(); ++i) {
    const Face25D& f = *mesh.m_faces[i];
    const std::string at = "face " + std::to_string(i);
    if (f.m_index != static_cast<std::int32_t>(i)) return at + ": index";
    // The enclosing vertices left the vertex list, so a face touching one fails here too.
    for (const Vertex25D* v : f.m_v) {
      if (!Listed(mesh.m_vertices, v)) return at + ": corner not in the vertex list";
    }
    const Vertex25D &a = *f.m_v[0], &b = *f.m_v[1], &c = *f.m_v[2];
    // The qualified name is the exact test; plain Orientation here is the enum. Strict also
    // rejects zero area, while AllowFlat leaves the decision to IsSoundFace.
    if (orientation == Orientation::Strict ? varnelo::Orientation(a, b, c) <= 0 : !IsSoundFace(a, b, c))
      return at + ": not counter-clockwise";
    for (std::size_t s = 0; s < 3; ++s) {
      const Edge25D* e = f.m_e[s];
      if (!Listed(mesh.m_edges, e)) return at + ": edge not in the edge list";
      const Vertex25D* here = f.m_v[s];
      const Vertex25D* next = f.m_v[(s + 1) % 3];
      // Slot 2 joins corners 2 and 0. An edge running from corner 2 to corner 0 must name this
      // face on its left, one running from 0 to 2 on its right.
      if (e->m_start == here && e->m_end == next) {
        if (e->m_leftFace != &f) return at + ": edge does not name it as left face";
      } else if (e->m_start == next && e->m_end == here) {
        if (e->m_rightFace != &f) return at + ": edge does not name it as right face";
      } else {
        return at + ": slot edge does not join its corners";
      }
      for (const Face25D* side : {e->m_leftFace, e->m_rightFace}) {
        if (side != nullptr && live.count(side) == 0) return at + ": edge names a removed face";
      }
    }
  }
  return {};
}

}  // namespace varnelo::fuzz
