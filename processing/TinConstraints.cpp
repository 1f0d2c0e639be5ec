// Constraint segments in a TIN build: after the hull covering, each segment between two
// inserted vertices is made a chain of edges by flips, and those edges are kept out of every
// later flip. The flips go into the history like all others, so that searches through it
// (the grid) find the constrained faces.

#include <cmath>
#include <deque>
#include <vector>

#include "geometry/Orientation.h"
#include "processing/MeshWalk.h"
#include "processing/TinBuilder.h"

namespace varnelo {

namespace {

double Remaining(const Vertex25D& v, const Vertex25D& b) {
  return std::fabs(b.x - v.x) + std::fabs(b.y - v.y);
}

// Whether v is nearer to b than `left`, which then becomes v's distance.
bool Closer(const Vertex25D& v, const Vertex25D& b, double& left) {
  const double now = Remaining(v, b);
  if (!(now < left)) return false;
  left = now;
  return true;
}

}  // namespace

bool TinBuilder::FaceAtVertex(const Vertex25D& v, Face25D*& face, std::int32_t& corner) const {
  Face25D* leaf = m_hierarchy.LocateExactly(v.x, v.y);
  if (leaf == nullptr) return false;
  // The face that holds a vertex's position has it as a corner, or a duplicate of it that
  // stands for it (welding off).
  corner = CornerOf(*leaf, &v);
  for (std::int32_t k = 0; k < 3 && corner == kNoIndex; ++k) {
    if (SamePosition(*leaf->Corner(k), v)) corner = k;
  }
  face = leaf;
  return corner != kNoIndex;
}

/* One piece at a time, from `from` toward b:
 *
 *      from ---- v ------------- b     a neighbour v on the way: the side from-v is
 *                                      the piece, the next one starts at v;
 *
 *      from -----+----+---- w -- b     otherwise the edges crossed up to the first vertex
 *             \  |  / | \  |           w on the segment (b when there is none) are
 *              \ | /  |  \ |           flipped away, leaving the edge from-w, and the
 *                                      faces of the flipped edges are legalized again.
 */
bool TinBuilder::InsertConstraint(const Vertex25D* a, const Vertex25D* b, std::int32_t& pieces) {
  const Vertex25D* from = a;
  std::vector<FaceCorner> fan;
  std::deque<Edge25D*> crossing;
  std::vector<std::int32_t> made;
  std::vector<Edge25D*> settled;
  // A current face at the next piece's start: a face of the piece before it, whose links
  // every flip keeps current; only a segment's first piece searches the history.
  Face25D* known = nullptr;
  // Every piece must bring the walk closer to b. Duplicates (welding off) stand for one
  // another, and a walk that meets one again would go round for ever: it gives up instead.
  double left = Remaining(*from, *b);
  while (!SamePosition(*from, *b)) {
    Face25D* start = known;
    std::int32_t corner = known != nullptr ? CornerOf(*known, from) : kNoIndex;
    if (corner == kNoIndex && !FaceAtVertex(*from, start, corner)) return false;
    from = start->Corner(corner);
    fan.clear();
    FacesAround(*start, corner, fan);

    Edge25D* along = nullptr;
    const Vertex25D* next = nullptr;
    Edge25D* first = nullptr;
    const Face25D* firstFace = nullptr;
    for (const FaceCorner& at : fan) {
      const Face25D& f = m_hierarchy.LeafFace(at.face);
      const std::size_t j = At(at.corner);
      const Vertex25D& v1 = *f.m_v[(j + 1) % 3];
      const Vertex25D& v2 = *f.m_v[(j + 2) % 3];
      for (const Vertex25D* v : {&v1, &v2}) {
        if (!IsEnclosing(v) && OnRayTowards(*from, *b, *v)) {
          next = v;
          along = SideJoining(f, from, v);
        }
      }
      if (Orientation(*from, v1, *b) > 0 && Orientation(*from, v2, *b) < 0) {
        first = f.m_e[(j + 1) % 3];
        firstFace = &f;
      }
    }
    if (along != nullptr) {
      m_constrained.insert(along);
      ++pieces;
      from = next;
      if (!Closer(*from, *b, left)) return false;
      known = along->m_leftFace;
      continue;
    }
    if (first == nullptr) return false;

    crossing.clear();
    const Vertex25D* to = CrossedEdges(*from, firstFace, first, *b, crossing);
    if (to == nullptr) return false;
    for (const Edge25D* e : crossing) {
      if (IsConstrained(e)) return false;  // another segment crosses this one
    }
    made.clear();
    settled.clear();
    if (!FlipCrossings(*from, *to, crossing, made, settled)) return false;
    Edge25D* piece = nullptr;
    for (Edge25D* e : settled) {
      if (Joins(*e, from, to)) piece = e;
    }
    if (piece == nullptr) return false;
    m_constrained.insert(piece);
    ++pieces;

    // The flips that cleared the way made faces that need not be Delaunay; the faces with an
    // enclosing corner stay, so that the hull's sides remain edges.
    for (Edge25D* e : settled) {
      if (e == piece || !m_legalizeAfterConstraint) continue;
      m_flipsLeft = FlipBudget();
      Legalize(e, FlipScope::kInsideHull);
    }
    from = to;
    if (!Closer(*from, *b, left)) return false;
    known = piece->m_leftFace;
  }
  return true;
}

}  // namespace varnelo
