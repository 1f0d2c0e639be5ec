/*
 * Checks a built mesh and describes the first problem met as text. MeshProblem walks the lists and
 * the pointers between vertices, edges and faces. ChainProblem and DelaunayProblem leave the edge
 * objects aside and rebuild adjacency from corner positions through Sides, so vertices sharing a
 * position count as one. Those two follow corner pointers unchecked, so a mesh in doubt should
 * pass MeshProblem first.
 */
#include "tests/common/MeshCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_set>

#include "geometry/Orientation.h"

namespace varnelo::testing {
namespace {

using Position = std::pair<double, double>;

Position At(const Vertex25D& v) {
  return {v.x, v.y};
}

std::string Text(const Vertex25D& u, const Vertex25D& w) {
  return std::to_string(u.x) + " " + std::to_string(u.y) + " - " + std::to_string(w.x) + " " +
         std::to_string(w.y);
}

// Each side of a face by its ends' positions, with the faces and the slot of the side in each.
std::map<std::pair<Position, Position>, std::vector<std::pair<const Face25D*, std::size_t>>> Sides(
    const Mesh25D& mesh) {
  std::map<std::pair<Position, Position>, std::vector<std::pair<const Face25D*, std::size_t>>> sides;
  for (const Face25D* f : mesh.m_faces) {
    // Ordering the two positions makes the key independent of direction: (2, 0) to (0, 0) in one
    // face and (0, 0) to (2, 0) in its neighbour meet under one key.
    for (std::size_t i = 0; i < 3; ++i)
      sides[std::minmax(At(*f->m_v[i]), At(*f->m_v[(i + 1) % 3]))].push_back({f, i});
  }
  return sides;
}

template <typename T>
bool Listed(const std::vector<T*>& list, const T* item) {
  // The range tests must come before the lookup. The final pointer comparison catches an item
  // whose index now belongs to another.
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
    // The qualified name reaches the geometric predicate; plain Orientation is the enum here.
    if (orientation == Orientation::Strict ? varnelo::Orientation(a, b, c) <= 0 : !IsSoundFace(a, b, c))
      return at + ": not counter-clockwise";
    // Slot s joins corners s and s + 1, slot 2 closing from corner 2 to 0. A counter-clockwise
    // face lies left of that direction, so an edge stored the other way round must name it on the
    // right.
    for (std::size_t s = 0; s < 3; ++s) {
      const Edge25D* e = f.m_e[s];
      if (!Listed(mesh.m_edges, e)) return at + ": edge not in the edge list";
      const Vertex25D* here = f.m_v[s];
      const Vertex25D* next = f.m_v[(s + 1) % 3];
      if (e->m_start == here && e->m_end == next) {
        if (e->m_leftFace != &f) return at + ": edge does not name it as left face";
      } else if (e->m_start == next && e->m_end == here) {
        if (e->m_rightFace != &f) return at + ": edge does not name it as right face";
      } else {
        return at + ": slot edge does not join its corners";
      }
      // Null is allowed, as on the outer boundary. Faces are looked up by address alone, so a
      // removed one is never dereferenced.
      for (const Face25D* side : {e->m_leftFace, e->m_rightFace}) {
        if (side != nullptr && live.count(side) == 0) return at + ": edge names a removed face";
      }
    }
  }
  return {};
}

bool OnSegment(const Vertex25D& a, const Vertex25D& b, const Vertex25D& v) {
  // Zero orientation only puts v on the infinite line; the inclusive box cuts it to the segment.
  // With a (0, 0) and b (4, 0), the point (5, 0) is collinear but fails 5 <= 4.
  return varnelo::Orientation(a, b, v) == 0 && std::min(a.x, b.x) <= v.x && v.x <= std::max(a.x, b.x) &&
         std::min(a.y, b.y) <= v.y && v.y <= std::max(a.y, b.y);
}

std::string ChainProblem(const Mesh25D& mesh, const Vertex25D& a, const Vertex25D& b) {
  std::vector<const Vertex25D*> on;
  for (const Vertex25D* v : mesh.m_vertices) {
    if (OnSegment(a, b, *v)) on.push_back(v);
  }
  // In order from a, compared exactly: on a line that is not vertical X changes monotonically,
  // on a vertical one Y. (A distance from a rounds, and two crossing points a rounding apart
  // would tie.)
  const bool byX = a.x != b.x;
  const bool up = byX ? a.x < b.x : a.y < b.y;
  std::sort(on.begin(), on.end(), [&](const Vertex25D* p, const Vertex25D* q) {
    const double u = byX ? p->x : p->y, w = byX ? q->x : q->y;
    return up ? u < w : w < u;
  });
  // Duplicates compare equal in the sort and so stand side by side, as unique needs.
  on.erase(std::unique(on.begin(), on.end(),
                       [](const Vertex25D* p, const Vertex25D* q) { return SamePosition(*p, *q); }),
           on.end());
  // A segment of zero length also ends here, since at most one position lies on it.
  if (on.size() < 2) return "the segment's ends are not in the TIN";
  const auto sides = Sides(mesh);
  for (std::size_t i = 0; i + 1 < on.size(); ++i) {
    if (!sides.contains(std::minmax(At(*on[i]), At(*on[i + 1]))))
      return "no edge " + Text(*on[i], *on[i + 1]);
  }
  return "";
}

std::string DelaunayProblem(const Mesh25D& mesh, const SegmentEnds& segments,
                            const std::function<bool(const Face25D&, const Vertex25D&)>& inside) {
  for (const auto& [edge, faces] : Sides(mesh)) {
    // A single face means the outer boundary, with no vertex across. A flat face with corners P,
    // P, Q enters side P-Q twice, so with a neighbour there the count is three and the side is
    // passed over.
    if (faces.size() != 2) continue;
    const auto [f, i] = faces[0];
    const auto [g, j] = faces[1];
    const Vertex25D& u = *f->m_v[i];
    const Vertex25D& w = *f->m_v[(i + 1) % 3];
    // Both ends must lie on the same segment; an edge bridging two breaklines is still tested.
    const bool constrained = std::any_of(segments.begin(), segments.end(), [&](const auto& s) {
      return OnSegment(s.first, s.second, u) && OnSegment(s.first, s.second, w);
    });
    // Slot j holds corners j and j + 1, so j + 2 is the one opposite: for j = 2, corner 1. One
    // direction is enough, because for two triangles on either side of an edge the circle test
    // gives the same answer both ways.
    if (!constrained && inside(*f, *g->m_v[(j + 2) % 3]))
      return "edge " + Text(u, w) + " is not locally Delaunay";
  }
  return "";
}

}  // namespace varnelo::testing
