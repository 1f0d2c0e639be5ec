// Lines without heights in a TIN build: after the hull covering and the hard breaklines,
// vertices are put in at the surface's height and the lines made chains of constrained
// edges, either as breaklines (draped) or as a pure subdivision of the faces (soft).

#include <cmath>
#include <deque>
#include <vector>

#include "geometry/FacePlane.h"
#include "geometry/Orientation.h"
#include "processing/MeshWalk.h"
#include "processing/TinBuilder.h"

namespace varnelo {

namespace {

// Whether v lies on the segment a-b up to a rounding (within kAtEnd of its length beside it)
// and ahead of `from` on it: a vertex put on the line before (a crossing of another line
// that runs along it, a line drawn twice) is part of it then.
bool OnTheWay(const Vertex25D& a, const Vertex25D& b, const Vertex25D& from, const Vertex25D& v) {
  if (SamePosition(from, v)) return false;
  if (OnRayTowards(from, b, v)) return true;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double beside = std::fabs(dx * (v.y - a.y) - dy * (v.x - a.x));
  const double ahead = (v.x - from.x) * (b.x - from.x) + (v.y - from.y) * (b.y - from.y);
  constexpr double kBeside = 1e-9;
  return ahead > 0.0 && beside <= kBeside * (dx * dx + dy * dy) &&
         (v.x - a.x) * dx + (v.y - a.y) * dy <= dx * dx + dy * dy;
}

double Remaining(const Vertex25D& v, const Vertex25D& b) {
  return std::fabs(b.x - v.x) + std::fabs(b.y - v.y);
}

// A crossing this near an end of an edge (in its share of the edge) is taken to be that
// end: a vertex a rounding beside a corner would leave faces too thin to split soundly.
constexpr double kAtEnd = 1e-9;

}  // namespace

bool TinBuilder::SurfaceHeight(double x, double y, double& z) const {
  const Face25D* f = m_hierarchy.LocateExactly(x, y);
  if (f == nullptr) return false;
  if (!TouchesEnclosing(*f)) {
    z = FaceHeightAt(*f, x, y);
    return true;
  }
  // Beyond the hull (or on it): the enclosing corners stand for nothing, so the height is
  // that of the hull side the face has, at the nearest point of it.
  const Vertex25D* inner[3] = {};
  int count = 0;
  for (const Vertex25D* v : f->m_v) {
    if (!IsEnclosing(v)) inner[count++] = v;
  }
  if (count == 0) return false;
  if (count == 1) {
    z = inner[0]->z;
    return true;
  }
  const Vertex25D& u = *inner[0];
  const Vertex25D& w = *inner[1];
  const double dx = w.x - u.x, dy = w.y - u.y;
  const double length = dx * dx + dy * dy;
  double s = length > 0.0 ? ((x - u.x) * dx + (y - u.y) * dy) / length : 0.0;
  s = s < 0.0 ? 0.0 : (s > 1.0 ? 1.0 : s);
  z = u.z + s * (w.z - u.z);
  return true;
}

Vertex25D* TinBuilder::InsertAt(double x, double y, double z, bool flips, bool& made) {
  made = false;
  if (!std::isfinite(x) || !std::isfinite(y)) return nullptr;
  Face25D* t = m_hierarchy.LocateExactly(x, y);
  if (t == nullptr) return nullptr;
  for (Vertex25D* v : t->m_v) {
    if (v->x == x && v->y == y) return IsEnclosing(v) ? nullptr : v;
  }
  Vertex25D* p = m_mesh.NewVertex(x, y, z);
  m_flipsLeft = flips ? FlipBudget() : 0;
  // The hull's sides stay edges: faces with an enclosing corner are not flipped.
  made = InsertExactly(p, FlipScope::kInsideHull);
  return made ? p : nullptr;
}

/* p beside the side e = a-b by a rounding, in the face F on its side (G across): F is split
 * at p, and the side a-b between the thin face (a, b, p) and G is flipped to join p with
 * G's far corner d. The faces are those of a split of the side at p:
 *
 *            c                          c
 *          /   \                      / | \
 *        /   p   \          =>      /   |   \
 *      a ----------- b            a --- p --- b
 *        \   G   /                  \   |   /
 *          \   /                      \ | /
 *            d                          d
 *
 * and the history records a face split and a flip, whose children cover their parents
 * exactly.
 */
Vertex25D* TinBuilder::SplitSideAt(Edge25D* e, Vertex25D* p) {
  Face25D* left = e->m_leftFace;
  Face25D* right = e->m_rightFace;
  if (left == nullptr || right == nullptr) return nullptr;
  Vertex25D* a = e->m_start;
  Vertex25D* b = e->m_end;
  if (SamePosition(*a, *p) || SamePosition(*b, *p)) return nullptr;
  m_flipsLeft = 0;  // a pure subdivision
  const int side = Orientation(*a, *b, *p);
  if (side == 0) {
    bool ignored = false;
    for (Face25D* f : {left, right}) {
      const std::int32_t slot = f->FindEdgeSlot(e, ignored);
      if (slot != kNoIndex && SideSplitIsSound(*f, slot, *p)) {
        SplitEdge(*f, slot, p, FlipScope::kEverywhere);
        return p;
      }
    }
    return nullptr;
  }
  // The face on p's side: the one that holds p strictly.
  Face25D* holder = nullptr;
  for (Face25D* f : {left, right}) {
    const Vertex25D &u = *f->m_v[0], &v = *f->m_v[1], &w = *f->m_v[2];
    if (Orientation(u, v, *p) > 0 && Orientation(v, w, *p) > 0 && Orientation(w, u, *p) > 0) holder = f;
  }
  if (holder == nullptr) return nullptr;
  SplitFace(*holder, p, FlipScope::kEverywhere);
  Quad q;
  if (!QuadOf(*e, q) || !FlipIsSound(q)) return p;  // the thin face stays; a walk may still cross it
  FlipBesideVertex(*e, q, p);
  return p;
}

void TinBuilder::FlipBesideVertex(Edge25D& e, const Quad& q, const Vertex25D* p) {
  const Vertex25D* a = e.m_start;
  const Vertex25D* b = e.m_end;
  const bool constrained = IsConstrained(&e);
  if (constrained) m_constrained.erase(&e);
  const std::array<Face25D*, 2> made = FlipEdge(e, q);
  if (!constrained) return;
  // A breakline keeps its course through p, which lies on it up to a rounding.
  for (const Face25D* f : made) {
    for (Edge25D* piece : f->m_e) {
      if (Joins(*piece, a, p) || Joins(*piece, p, b)) m_constrained.insert(piece);
    }
  }
}

/* From `from` toward b, one step at a time:
 *
 *      from ---- v ---------- b      a neighbour v on the way: the side from-v;
 *
 *      from ---- x ---------- b      an edge in the way that is to be split (every edge for
 *            \   |   /               a soft line, constrained ones for a draped line): a
 *                                    vertex x where a-b crosses it, with the height along
 *                                    it, then the piece from-x;
 *
 *      otherwise the piece up to the first vertex on the line, as InsertConstraint makes it.
 */
bool TinBuilder::ConstrainThrough(const Vertex25D* a, const Vertex25D* b, bool soft, std::int32_t& pieces,
                                  std::int32_t& added) {
  m_legalizeAfterConstraint = !soft;
  struct Restore {
    bool& flag;
    ~Restore() { flag = true; }
  } restore{m_legalizeAfterConstraint};

  const Vertex25D* from = a;
  double left = Remaining(*from, *b);
  std::vector<FaceCorner> fan;
  std::deque<Edge25D*> crossing;
  std::size_t turnsLeft = FlipBudget();  // flips in place of steps
  // Two vertices a rounding apart (two lines meeting the hull at one place) are one place.
  const double rounding = 1e-9 * Remaining(*a, *b);
  while (!SamePosition(*from, *b)) {
    if (Remaining(*from, *b) <= rounding) {
      InsertConstraint(from, b, pieces);  // the edge when there is one
      return true;
    }
    Face25D* start = nullptr;
    std::int32_t corner = kNoIndex;
    if (!FaceAtVertex(*from, start, corner)) return false;
    from = start->Corner(corner);
    fan.clear();
    FacesAround(*start, corner, fan);
    const Vertex25D* next = nullptr;
    Edge25D* first = nullptr;
    const Face25D* firstFace = nullptr;
    for (const FaceCorner& at : fan) {
      const Face25D& f = m_hierarchy.LeafFace(at.face);
      const std::size_t j = At(at.corner);
      const Vertex25D& v1 = *f.m_v[(j + 1) % 3];
      const Vertex25D& v2 = *f.m_v[(j + 2) % 3];
      for (const Vertex25D* v : {&v1, &v2}) {
        if (IsEnclosing(v) || !OnTheWay(*a, *b, *from, *v)) continue;
        if (next == nullptr || Remaining(*from, *v) < Remaining(*from, *next)) next = v;
      }
      if (Orientation(*from, v1, *b) > 0 && Orientation(*from, v2, *b) < 0) {
        first = f.m_e[(j + 1) % 3];
        firstFace = &f;
      }
    }
    if (next == nullptr) {
      if (first == nullptr) return false;
      Edge25D* split = soft || IsConstrained(first) ? first : nullptr;
      if (split == nullptr) {
        crossing.clear();
        next = CrossedEdges(*from, firstFace, first, *b, crossing);
        if (next == nullptr) return false;
        for (auto it = crossing.rbegin(); it != crossing.rend(); ++it) {
          if (IsConstrained(*it)) split = *it;  // the first one in the way
        }
      }
      if (split != nullptr) {
        // Where a-b crosses the edge s-t, as a share of the edge from s.
        const Vertex25D& s = *split->m_start;
        const Vertex25D& t = *split->m_end;
        const double rx = b->x - a->x, ry = b->y - a->y;
        const double denominator = (t.x - s.x) * ry - (t.y - s.y) * rx;
        double share = ((a->x - s.x) * ry - (a->y - s.y) * rx) / denominator;
        if (!std::isfinite(share)) return false;
        share = share < 0.0 ? 0.0 : (share > 1.0 ? 1.0 : share);
        const double x = s.x + share * (t.x - s.x), y = s.y + share * (t.y - s.y);
        const double z = s.z + share * (t.z - s.z);
        const double length = std::fabs(t.x - s.x) + std::fabs(t.y - s.y);
        if (std::fabs(x - from->x) + std::fabs(y - from->y) <= kAtEnd * length) {
          // `from` itself lies a rounding beside the edge, in the thin face it left there:
          // the edge is flipped away as the split of the side at `from` would have it.
          Quad q;
          if (!QuadOf(*split, q) || !FlipIsSound(q) || turnsLeft-- == 0) return false;
          FlipBesideVertex(*split, q, from);
          continue;
        }
        // Far from the origin a crossing a little way from an end can round onto it.
        if (share <= kAtEnd || (x == s.x && y == s.y)) {
          next = split->m_start;
        } else if (share >= 1.0 - kAtEnd || (x == t.x && y == t.y)) {
          next = split->m_end;
        } else {
          Vertex25D* p = m_mesh.NewVertex(x, y, z);
          if (SplitSideAt(split, p) != nullptr) {
            next = p;
            ++added;
          } else {
            // Beside faces thinner than its rounding: put in where it falls, as any vertex.
            bool made = false;
            next = InsertAt(x, y, z, false, made);
            if (next == nullptr || SamePosition(*next, *from)) return false;
            if (made) ++added;
          }
        }
      }
    }
    if (!InsertConstraint(from, next, pieces)) return false;
    from = next;
    // Every step must bring the walk closer to b.
    const double now = Remaining(*from, *b);
    if (!(now < left)) return SamePosition(*from, *b);
    left = now;
  }
  return true;
}

}  // namespace varnelo
