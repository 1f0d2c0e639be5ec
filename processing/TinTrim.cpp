#include "processing/TinTrim.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/Orientation.h"
#include "processing/MeshWalk.h"

namespace varnelo {

namespace {

// Whether the polyline is a ring, as BoundaryRings takes it, and how many of its points
// make the ring (a last point repeating the first is left out).
std::size_t RingPointCount(const Polyline25D& polyline) {
  const std::vector<Vector3>& v = polyline.m_vertices;
  if (v.empty()) return 0;
  const bool endsAtStart = v.size() > 1 && v.front().x == v.back().x && v.front().y == v.back().y;
  if (!polyline.m_closed && !endsAtStart) return 0;
  const std::size_t count = endsAtStart ? v.size() - 1 : v.size();
  return count >= 3 ? count : 0;
}

double SquaredSide(const Vertex25D& a, const Vertex25D& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  return dx * dx + dy * dy;
}

}  // namespace

std::vector<BoundaryRing> BoundaryOnLayers(const Mesh25D& mesh, const PolylineList& polylines,
                                           const std::vector<std::string>& layers,
                                           const std::vector<std::int32_t>& vertexOfPoint,
                                           std::vector<BreaklineSegment>& segments) {
  std::vector<BoundaryRing> rings;
  std::size_t first = 0;  // the polyline's first point in vertexOfPoint
  for (const auto& polyline : polylines) {
    const std::size_t points = polyline->m_vertices.size();
    const std::size_t count = RingPointCount(*polyline);
    const bool boundary = count > 0 && first + points <= vertexOfPoint.size() &&
                          std::find(layers.begin(), layers.end(), polyline->m_layer) != layers.end();
    if (boundary) {
      BoundaryRing ring;
      std::int32_t previous = kNoIndex;
      for (std::size_t k = 0; k < count; ++k) {
        const std::int32_t vertex = vertexOfPoint[first + k];
        const std::int32_t next = vertexOfPoint[first + (k + 1) % count];
        segments.push_back({vertex, next});
        if (vertex == previous) continue;
        const Vertex25D& v = *mesh.m_vertices[At(vertex)];
        ring.push_back({v.x, v.y});
        previous = vertex;
      }
      if (ring.size() > 1 && previous == vertexOfPoint[first]) ring.pop_back();
      if (ring.size() >= 3) rings.push_back(std::move(ring));
    }
    first += points;
  }
  return rings;
}

TrimCounts TrimTin(Mesh25D& mesh, const TrimRequest& request) {
  TrimCounts counts;
  std::unique_ptr<BoundaryRegion> region;
  PlanarPoint origin{0.0, 0.0};
  if (!request.rings.empty() && !request.rings.front().empty()) {
    // Whole metres near the rings keep the centres' differences to them exact enough.
    origin = {std::floor(request.rings.front().front().x), std::floor(request.rings.front().front().y)};
    region = std::make_unique<BoundaryRegion>(request.rings, origin);
  }
  const bool longSides = request.maxEdge.has_value();
  if (region == nullptr && !longSides) return counts;
  const double limit = longSides ? *request.maxEdge * *request.maxEdge : 0.0;

  std::size_t kept = 0;
  for (Face25D* f : mesh.m_faces) {
    const Vertex25D& a = *f->m_v[0];
    const Vertex25D& b = *f->m_v[1];
    const Vertex25D& c = *f->m_v[2];
    bool removed = false;
    if (region != nullptr) {
      // No ring crosses a face (its sides are breaklines), so the centre tells for the face.
      const double x = ((a.x - origin.x) + (b.x - origin.x) + (c.x - origin.x)) / 3.0;
      const double y = ((a.y - origin.y) + (b.y - origin.y) + (c.y - origin.y)) / 3.0;
      if (!region->Contains(x, y)) {
        ++counts.boundaryRemoved;
        removed = true;
      }
    }
    if (!removed && longSides &&
        std::max({SquaredSide(a, b), SquaredSide(b, c), SquaredSide(c, a)}) > limit) {
      ++counts.trimmed;
      removed = true;
    }
    if (!removed) {
      mesh.m_faces[kept++] = f;
      continue;
    }
    f->DetachFromEdges();
  }
  if (kept == mesh.m_faces.size()) return counts;
  mesh.m_faces.resize(kept);
  for (std::size_t i = 0; i < kept; ++i) mesh.m_faces[i]->m_index = static_cast<std::int32_t>(i);
  mesh.MarkChanged();
  return counts;
}

ListedFaceCover::ListedFaceCover(const Mesh25D& mesh)
    : m_mesh(mesh), m_listedCorner(mesh.m_vertices.size(), 0) {
  for (const Face25D* f : mesh.m_faces) {
    for (const Vertex25D* v : f->m_v) {
      if (v->m_index >= 0 && At(v->m_index) < m_listedCorner.size()) m_listedCorner[At(v->m_index)] = 1;
    }
  }
}

bool ListedFaceCover::Holds(const LocationHierarchy& locator, const Face25D* face, double x, double y) const {
  // The tolerant search's face settles almost every point; near a side it may have taken a
  // face the point lies just outside of, so then the exact search decides.
  if (face != nullptr && IsListedFace(m_mesh, face) && HoldsExactly(*face, x, y)) return true;
  const Face25D* exact = locator.LocateExactly(x, y);
  if (exact == nullptr) return false;
  if (IsListedFace(m_mesh, exact)) return true;
  // A removed face holding the point (or one around the hull): the point is in the TIN
  // only on a corner or a side that a listed face shares.
  bool atCorner = false;
  for (const Vertex25D* v : exact->m_v) {
    if (v->x != x || v->y != y) continue;
    atCorner = true;
    if (IsAtIndex(m_mesh.m_vertices, v) && At(v->m_index) < m_listedCorner.size() &&
        m_listedCorner[At(v->m_index)] != 0)
      return true;
  }
  if (atCorner) return false;
  for (std::size_t k = 0; k < 3; ++k) {
    const Vertex25D* a = exact->m_v[k];
    const Vertex25D* b = exact->m_v[(k + 1) % 3];
    if (Orientation(a->x, a->y, b->x, b->y, x, y) != 0) continue;
    // The face holds the point, so on the line through a and b it lies on the side a-b,
    // and the side names a listed face beyond it, if there is one.
    const Edge25D* side = SideJoining(*exact, a, b);
    if (side == nullptr) return false;
    for (const Face25D* beyond : {side->m_leftFace, side->m_rightFace}) {
      if (beyond != nullptr && beyond != exact && IsListedFace(m_mesh, beyond)) return true;
    }
    return false;
  }
  return false;
}

}  // namespace varnelo
