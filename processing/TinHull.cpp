// The hull covering of a TIN build: the enclosing triangle is finite, so near the outline
// of the data the insertions can leave faces to an enclosing vertex where the Delaunay
// triangulation of the data alone has faces of its own. After the last insertion every
// side of the convex hull is made an edge by flips, and the faces inside the hull are
// legalized again.

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "geometry/Orientation.h"
#include "processing/MeshWalk.h"
#include "processing/TinBuilder.h"

namespace varnelo {

namespace {

// The vertices on the boundary of the convex hull of `points` (each position once, the
// vertex of the lowest index kept), counter-clockwise from the lowest X (then Y), collinear
// boundary vertices included. Empty when the points span no area.
std::vector<std::size_t> HullBoundary(const std::vector<const Vertex25D*>& points) {
  std::vector<std::size_t> order(points.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
    const Vertex25D &p = *points[i], &q = *points[j];
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    return p.m_index < q.m_index;
  });
  order.erase(std::unique(order.begin(), order.end(),
                          [&](std::size_t i, std::size_t j) { return SamePosition(*points[i], *points[j]); }),
              order.end());
  if (order.size() < 3) return {};
  const Vertex25D& first = *points[order.front()];
  const Vertex25D& last = *points[order.back()];
  if (std::none_of(order.begin(), order.end(),
                   [&](std::size_t i) { return Orientation(first, last, *points[i]) != 0; })) {
    return {};
  }
  // Andrew's monotone chain; only strict right turns are taken out, so collinear boundary
  // vertices stay.
  std::vector<std::size_t> hull;
  auto chain = [&](auto begin, auto end) {
    const std::size_t base = hull.size();
    for (auto it = begin; it != end; ++it) {
      while (hull.size() >= base + 2 &&
             Orientation(*points[hull[hull.size() - 2]], *points[hull.back()], *points[*it]) < 0) {
        hull.pop_back();
      }
      hull.push_back(*it);
    }
    hull.pop_back();  // the other chain begins with it
  };
  chain(order.begin(), order.end());
  chain(order.rbegin(), order.rend());
  return hull;
}

}  // namespace

Face25D* TinBuilder::CurrentFace(FaceCorner at, std::int32_t& corner) const {
  std::int32_t node = at.face;
  auto j = static_cast<std::uint32_t>(at.corner);
  for (;;) {
    const LocationNode& n = m_hierarchy.NodeAt(node);
    const std::uint32_t count = n.ChildCount();
    if (count == 0) {
      corner = static_cast<std::int32_t>(j);
      return &m_hierarchy.LeafFace(node);
    }
    // Each corner of a replaced face is a corner of one of its replacements.
    bool found = false;
    for (std::uint32_t i = 0; i < count && !found; ++i) {
      for (std::uint32_t k = 0; k < 3 && !found; ++k) {
        if (n.CornerCode(i, k) != j) continue;
        node = n.m_firstChild + static_cast<std::int32_t>(i);
        j = k;
        found = true;
      }
    }
    if (!found) return nullptr;
  }
}

void TinBuilder::FacesAround(Face25D& start, std::int32_t corner, std::vector<FaceCorner>& faces) const {
  const Vertex25D* v = start.Corner(corner);
  const std::size_t bound = m_hierarchy.FaceCount();
  faces.push_back({start.m_index, corner});
  // Counter-clockwise around v, across the side that comes into v, back to the start or
  // to the outer boundary; from there clockwise from the start.
  for (const std::int32_t turn : {2, 0}) {
    const Face25D* f = &start;
    std::int32_t j = corner;
    while (faces.size() <= bound) {
      const Face25D* g = FaceAcross(*f->Side((j + turn) % 3), f);
      if (g == nullptr) break;
      if (g == &start) return;
      j = CornerOf(*g, v);
      if (j == kNoIndex) return;
      f = g;
      faces.push_back({f->m_index, j});
    }
  }
}

Edge25D* TinBuilder::FirstCrossing(Face25D& start, std::int32_t corner, const Vertex25D& b) const {
  std::vector<FaceCorner> faces;
  FacesAround(start, corner, faces);
  const Vertex25D& a = *start.Corner(corner);
  for (const FaceCorner& at : faces) {
    const Face25D& f = m_hierarchy.LeafFace(at.face);
    const std::size_t j = At(at.corner);
    if (Orientation(a, *f.m_v[(j + 1) % 3], b) > 0 && Orientation(a, *f.m_v[(j + 2) % 3], b) < 0) {
      return f.m_e[(j + 1) % 3];
    }
  }
  return nullptr;  // a-b is an edge already
}

const Vertex25D* TinBuilder::CrossedEdges(const Vertex25D& a, const Face25D* f, Edge25D* e,
                                          const Vertex25D& b, std::deque<Edge25D*>& crossing) const {
  while (e != nullptr) {
    crossing.push_back(e);
    const Face25D* g = FaceAcross(*e, f);
    if (g == nullptr) return nullptr;
    const Vertex25D* w = OtherCorner(*g, e->m_start, e->m_end);
    if (SamePosition(*w, b)) return w;
    const int side = Orientation(a, b, *w);
    if (side == 0) return w;
    const bool startLeft = Orientation(a, b, *e->m_start) > 0;
    const Vertex25D* left = startLeft ? e->m_start : e->m_end;
    const Vertex25D* right = startLeft ? e->m_end : e->m_start;
    e = side > 0 ? SideJoining(*g, w, right) : SideJoining(*g, left, w);
    f = g;
  }
  return nullptr;
}

bool TinBuilder::FlipCrossings(const Vertex25D& a, const Vertex25D& b, std::deque<Edge25D*>& crossing,
                               std::vector<std::int32_t>& made, std::vector<Edge25D*>& settled) {
  const std::size_t k = crossing.size();
  std::size_t turnsLeft = (k + 2) * (k + 2) * (k + 2);
  while (!crossing.empty() && turnsLeft-- > 0) {
    Edge25D* next = crossing.front();
    crossing.pop_front();
    Quad q;
    if (!QuadOf(*next, q)) continue;
    if (!FlipIsSound(q)) {
      crossing.push_back(next);
      continue;
    }
    const std::array<Face25D*, 2> faces = FlipEdge(*next, q);
    made.push_back(faces[0]->m_index);
    made.push_back(faces[1]->m_index);
    if (CrossProperly(a, b, *next->m_start, *next->m_end)) {
      crossing.push_back(next);
    } else {
      settled.push_back(next);
    }
  }
  return crossing.empty();
}

/* Makes a-b an edge by flipping the edges that cross it, as long as one of them lies in a
 * convex quadrilateral (one always does): each flipped edge that still crosses goes back
 * to the end of the queue.
 *
 *      a ----------------- b         the crossing edges in order from a to b,
 *         \   /  \   /               found by walking through the faces that a-b
 *          \ /    \ /                passes
 */
void TinBuilder::ForceEdge(const Vertex25D& a, FaceCorner around, const Vertex25D& b,
                           std::vector<std::int32_t>& made) {
  std::int32_t corner = kNoIndex;
  Face25D* start = CurrentFace(around, corner);
  if (start == nullptr) return;
  Edge25D* e = FirstCrossing(*start, corner, b);
  if (e == nullptr) return;
  std::deque<Edge25D*> crossing;
  const Face25D* f = nullptr;
  for (const Face25D* g : {e->m_leftFace, e->m_rightFace}) {
    if (g != nullptr && CornerOf(*g, &a) != kNoIndex) f = g;
  }
  // A vertex on a-b before b: no hull side to make here.
  const Vertex25D* reached = CrossedEdges(a, f, e, b, crossing);
  if (reached == nullptr || !SamePosition(*reached, b)) return;
  std::vector<Edge25D*> settled;
  FlipCrossings(a, b, crossing, made, settled);
}

bool TinBuilder::VerticesNearEnclosing(std::vector<const Vertex25D*>& near,
                                       std::vector<FaceCorner>& nearFaces) const {
  std::vector<bool> seen(m_mesh.m_vertices.size(), false);
  std::vector<FaceCorner> fan;
  for (const FaceCorner& at : m_enclosingFaces) {
    std::int32_t corner = kNoIndex;
    Face25D* start = CurrentFace(at, corner);
    if (start == nullptr) return false;
    fan.clear();
    FacesAround(*start, corner, fan);
    for (const FaceCorner& around : fan) {
      const Face25D& f = m_hierarchy.LeafFace(around.face);
      for (std::int32_t k = 0; k < 3; ++k) {
        const Vertex25D* v = f.Corner(k);
        if (IsEnclosing(v) || seen[At(v->m_index)]) continue;
        seen[At(v->m_index)] = true;
        near.push_back(v);
        nearFaces.push_back({around.face, k});
      }
    }
  }
  return true;
}

std::vector<const Vertex25D*> TinBuilder::HullCorners() const {
  std::vector<const Vertex25D*> near;
  std::vector<FaceCorner> nearFaces;
  if (!VerticesNearEnclosing(near, nearFaces)) return {};
  std::vector<const Vertex25D*> corners;
  for (const std::size_t i : HullBoundary(near)) corners.push_back(near[i]);
  return corners;
}

void TinBuilder::CoverHull() {
  // Every vertex on the hull's boundary is a corner of a face with an enclosing vertex (no
  // face of three inserted vertices reaches outside the hull), so the hull is that of the
  // vertices around the three enclosing ones.
  std::vector<const Vertex25D*> near;
  std::vector<FaceCorner> nearFaces;
  if (!VerticesNearEnclosing(near, nearFaces)) return;
  const std::vector<std::size_t> hull = HullBoundary(near);
  std::vector<std::int32_t> made;
  for (std::size_t i = 0; i < hull.size(); ++i) {
    const std::size_t from = hull[i];
    ForceEdge(*near[from], nearFaces[from], *near[hull[(i + 1) % hull.size()]], made);
  }

  // Inside the hull the faces made above may not be Delaunay yet; their sides are legalized
  // as after an insertion, leaving the faces with an enclosing corner alone.
  for (const std::int32_t face : made) {
    for (std::size_t slot = 0; slot < 3; ++slot) {
      if (!m_hierarchy.NodeAt(face).IsLeaf()) break;
      const Face25D& f = m_hierarchy.LeafFace(face);
      if (TouchesEnclosing(f)) break;
      m_flipsLeft = FlipBudget();
      Legalize(f.m_e[slot], FlipScope::kInsideHull);
    }
  }
}

}  // namespace varnelo
