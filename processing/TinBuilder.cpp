#include "processing/TinBuilder.h"

#include <cmath>

#include "geometry/Orientation.h"
#include "geometry/Predicates.h"
#include "processing/MeshWalk.h"

namespace varnelo {

namespace {

// Makes an edge that named `from` name `to`, the left face tested first.
void Relink(Edge25D& e, const Face25D* from, Face25D* to) {
  if (e.m_leftFace == from) {
    e.m_leftFace = to;
  } else if (e.m_rightFace == from) {
    e.m_rightFace = to;
  }
}

}  // namespace

TinBuilder::TinBuilder(Mesh25D& mesh) : m_mesh(mesh), m_hierarchy(mesh) {
  const double cx = (mesh.m_minX + mesh.m_maxX) * 0.5;
  const double cy = (mesh.m_minY + mesh.m_maxY) * 0.5;
  const double hx = std::fabs(mesh.m_maxX - cx);
  const double hy = std::fabs(mesh.m_maxY - cy);
  const double r = 3.0 * (hx > hy ? hx : hy);
  Vertex25D* a = mesh.AddVertex(cx + r, cy, 0.0);
  Vertex25D* b = mesh.AddVertex(cx, cy + r, 0.0);
  Vertex25D* c = mesh.AddVertex(cx - r, cy - r, 0.0);
  Face25D* root = MakeFace(a, b, c);
  mesh.LinkInitialEdges(*root);
}

Face25D* TinBuilder::MakeFace(Vertex25D* a, Vertex25D* b, Vertex25D* c) {
  Face25D* f = m_hierarchy.AddFace(a, b, c);
  // A face replaced leaves each of its corners to one of its replacements, so the last face
  // made with an enclosing vertex is a current face: the hull covering starts from there.
  for (std::int32_t k = 0; k < 3; ++k) {
    const std::int32_t enclosing = m_hierarchy.EnclosingCorner(f->Corner(k));
    if (enclosing != kNoIndex) m_enclosingFaces[At(enclosing)] = {f->m_index, k};
  }
  return f;
}

bool TinBuilder::Insert(Vertex25D* p) {
  // A NaN or infinite coordinate would give faces with NaN corners that accept any point.
  if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
  return InsertLocated(p, m_hierarchy.Locate(p->x, p->y));
}

bool TinBuilder::InsertLocated(Vertex25D* p, std::optional<Location> at) {
  if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
  m_flipsLeft = FlipBudget();
  // The tolerant location decides wherever its answer gives sound faces. Far from the
  // origin its tolerances can take a point beside a side for one on it, or miss the face
  // altogether; the exact search settles those.
  if (at) {
    Face25D* t = at->face;
    // A copy (welding off): the face that holds a vertex's position has it as a corner.
    if (Vertex25D* twin = TwinCorner(*t, *p)) {
      KeepCopy(p, twin);
      return true;
    }
    if (at->inside) {
      const Vertex25D &a = *t->m_v[0], &b = *t->m_v[1], &c = *t->m_v[2];
      if (IsSoundFace(a, b, *p) && IsSoundFace(b, c, *p) && IsSoundFace(c, a, *p)) {
        SplitFace(*t, p, FlipScope::kEverywhere);
        return true;
      }
    } else {
      bool accepted = false;
      const std::int32_t slot = SideToSplit(*t, *p, accepted);
      if (slot != kNoIndex) {
        SplitEdge(*t, slot, p, FlipScope::kEverywhere);
        return true;
      }
      // On the boundary of its face but on no side: within about 1e-8 in weight of a
      // corner, or at a side too short to tell. Such a vertex is not inserted, unless it
      // repeats a vertex's position exactly and the tolerant search found a face beside it.
      if (!accepted) {
        const Face25D* exact = m_hierarchy.LocateExactly(p->x, p->y);
        Vertex25D* twin = exact != nullptr ? TwinCorner(*exact, *p) : nullptr;
        if (twin == nullptr) return false;
        KeepCopy(p, twin);
        return true;
      }
    }
  }
  return InsertExactly(p, FlipScope::kEverywhere);
}

std::int32_t TinBuilder::SideToSplit(const Face25D& t, const Vertex25D& p, bool& accepted) const {
  accepted = false;
  for (std::int32_t i = 0; i < 3; ++i) {
    if (!IsPointOnEdge(*t.Side(i), p.x, p.y)) continue;
    accepted = true;
    if (SideSplitIsSound(t, i, p)) return i;
  }
  return kNoIndex;
}

// P must lie on the side's line exactly: then the new faces on each side cover the old
// face there, and the history leaves no gap.
bool TinBuilder::SideSplitIsSound(const Face25D& t, std::int32_t slot, const Vertex25D& p) const {
  const std::size_t s = At(slot);
  const Vertex25D& a = *t.m_v[s];
  const Vertex25D& b = *t.m_v[(s + 1) % 3];
  const Vertex25D& c = *t.m_v[(s + 2) % 3];
  if (Orientation(a, b, p) != 0) return false;
  if (!IsSoundFace(c, a, p) || !IsSoundFace(b, c, p)) return false;
  const Face25D* t2 = FaceAcross(*t.m_e[s], &t);
  if (t2 == nullptr) return true;  // a side of the enclosing triangle: T alone is split
  const Vertex25D& d = *OtherCorner(*t2, &a, &b);
  if (IsSoundFace(a, d, p) && IsSoundFace(d, b, p)) return true;
  FlatNeighbour beyond{};
  if (!FaceBeyondFlat(*t2, &a, &b, &d, beyond)) return false;
  const std::size_t s3 = At(beyond.slot);
  const Face25D& t3 = *beyond.t3;
  const Vertex25D &a3 = *t3.m_v[s3], &b3 = *t3.m_v[(s3 + 1) % 3], &c3 = *t3.m_v[(s3 + 2) % 3];
  return IsSoundFace(c3, a3, p) && IsSoundFace(b3, c3, p);
}

bool TinBuilder::FaceBeyondFlat(const Face25D& t2, const Vertex25D* a, const Vertex25D* b, const Vertex25D* d,
                                FlatNeighbour& beyond) const {
  const bool nextToB = SamePosition(*d, *b);
  if (!nextToB && !SamePosition(*d, *a)) return false;
  const Vertex25D* end = nextToB ? a : b;  // Y: the end that D does not share a position with
  Vertex25D* y = nullptr;
  for (Vertex25D* v : t2.m_v) {
    if (v == end) y = v;
  }
  if (y == nullptr) return false;
  const Edge25D* e = SideJoining(t2, y, d);
  if (e == nullptr) return false;
  Face25D* t3 = FaceAcross(*e, &t2);
  if (t3 == nullptr || Orientation(*t3->m_v[0], *t3->m_v[1], *t3->m_v[2]) <= 0) return false;
  bool ignored = false;
  const std::int32_t slot = t3->FindEdgeSlot(e, ignored);
  if (slot == kNoIndex) return false;
  beyond = {t3, slot, y};
  return true;
}

bool TinBuilder::InsertExactly(Vertex25D* p, FlipScope scope) {
  Face25D* t = m_hierarchy.LocateExactly(p->x, p->y);
  if (t == nullptr) return false;  // outside the enclosing triangle
  if (Vertex25D* twin = TwinCorner(*t, *p)) {
    KeepCopy(p, twin);
    return true;
  }
  const Vertex25D &a = *t->m_v[0], &b = *t->m_v[1], &c = *t->m_v[2];
  const int turns[3] = {Orientation(a, b, *p), Orientation(b, c, *p), Orientation(c, a, *p)};
  if (turns[0] > 0 && turns[1] > 0 && turns[2] > 0) {
    SplitFace(*t, p, scope);
    return true;
  }
  for (std::int32_t i = 0; i < 3; ++i) {
    if (turns[i] == 0 && SideSplitIsSound(*t, i, *p)) {
      SplitEdge(*t, i, p, scope);
      return true;
    }
  }
  return false;
}

/* P strictly inside T = (A, B, C): three faces around P.
 *
 *            C
 *          / | \
 *     f3  /  |  \  f2          f1 = (A, B, P)
 *        /   P   \             f2 = (B, C, P)
 *       /  /   \  \            f3 = (C, A, P)
 *      A ---------- B
 *            f1
 */
void TinBuilder::SplitFace(Face25D& t, Vertex25D* p, FlipScope scope) {
  Vertex25D* a = t.m_v[0];
  Vertex25D* b = t.m_v[1];
  Vertex25D* c = t.m_v[2];
  m_mesh.AppendVertex(p);
  Face25D* f1 = MakeFace(a, b, p);
  Face25D* f2 = MakeFace(b, c, p);
  Face25D* f3 = MakeFace(c, a, p);
  m_hierarchy.AddChild(t, *f1, p);
  m_hierarchy.AddChild(t, *f2, p);
  m_hierarchy.AddChild(t, *f3, p);
  m_hierarchy.Publish();
  Edge25D* ap = m_mesh.AddEdge(a, p, f3, f1);
  Edge25D* bp = m_mesh.AddEdge(b, p, f1, f2);
  Edge25D* cp = m_mesh.AddEdge(c, p, f2, f3);
  t.ReplaceFaceOnEdge(a, b, f1);
  t.ReplaceFaceOnEdge(b, c, f2);
  t.ReplaceFaceOnEdge(c, a, f3);
  f1->m_e[1] = bp;
  f1->m_e[2] = ap;
  f2->m_e[1] = cp;
  f2->m_e[2] = bp;
  f3->m_e[1] = ap;
  f3->m_e[2] = cp;
  m_mesh.ReleaseFace(&t);
  LegalizeOpposite(*f1, p, scope);
  LegalizeOpposite(*f2, p, scope);
  LegalizeOpposite(*f3, p, scope);
}

/* P on the side A-B of T = (A, B, C) (the side in `slot`), with T2 = (B, A, D) across it:
 * four faces around P.
 *
 *            C
 *          /   \
 *     fa  /     \  fb           fa = (C, A, P)   fb = (B, C, P)
 *        /       \              fc = (A, D, P)   fd = (D, B, P)
 *      A ---- P ---- B
 *        \       /              The side A-B stays in the edge list, naming T and T2,
 *     fc  \     /  fd           and belongs to no current face.
 *          \   /
 *            D
 */
void TinBuilder::SplitEdge(Face25D& t, std::int32_t slot, Vertex25D* p, FlipScope scope) {
  Face25D* t2 = FaceAcross(*t.Side(slot), &t);
  if (t2 == nullptr) {
    SplitOuterSide(t, slot, p, scope);
    return;
  }
  const std::size_t s = At(slot);
  Vertex25D* a = t.m_v[s];
  Vertex25D* b = t.m_v[(s + 1) % 3];
  Vertex25D* c = t.m_v[(s + 2) % 3];
  Vertex25D* d = OtherCorner(*t2, a, b);
  if (!IsSoundFace(*a, *d, *p) || !IsSoundFace(*d, *b, *p)) {
    SplitThroughFlat(t, slot, *t2, p, scope);
    return;
  }
  m_mesh.AppendVertex(p);
  Face25D* fa = MakeFace(c, a, p);
  Face25D* fb = MakeFace(b, c, p);
  Face25D* fc = MakeFace(a, d, p);
  Face25D* fd = MakeFace(d, b, p);
  m_hierarchy.AddChild(t, *fa, p);
  m_hierarchy.AddChild(t, *fb, p);
  m_hierarchy.AddChild(*t2, *fc, p);
  m_hierarchy.AddChild(*t2, *fd, p);
  m_hierarchy.Publish();
  Edge25D* ap = m_mesh.AddEdge(a, p, fa, fc);
  Edge25D* bp = m_mesh.AddEdge(b, p, fd, fb);
  Edge25D* pc = m_mesh.AddEdge(p, c, fa, fb);
  Edge25D* dp = m_mesh.AddEdge(d, p, fc, fd);
  t.ReplaceFaceOnEdge(c, a, fa);
  t.ReplaceFaceOnEdge(b, c, fb);
  t2->ReplaceFaceOnEdge(a, d, fc);
  t2->ReplaceFaceOnEdge(d, b, fd);
  fa->m_e[1] = ap;
  fa->m_e[2] = pc;
  fb->m_e[1] = pc;
  fb->m_e[2] = bp;
  fc->m_e[1] = dp;
  fc->m_e[2] = ap;
  fd->m_e[1] = bp;
  fd->m_e[2] = dp;
  // A vertex put on a breakline after the constraints (a draped line's) keeps it whole.
  if (!m_constrained.empty() && m_constrained.contains(t.m_e[s])) {
    m_constrained.insert(ap);
    m_constrained.insert(bp);
  }
  // The side A-B keeps naming T and T2, but it belongs to no current face: nothing reads
  // its faces again.
  m_mesh.ReleaseFace(&t);
  m_mesh.ReleaseFace(t2);
  LegalizeOpposite(*fa, p, scope);
  LegalizeOpposite(*fb, p, scope);
  LegalizeOpposite(*fc, p, scope);
  LegalizeOpposite(*fd, p, scope);
}

namespace {

// Puts a new edge into the slot of f that joins its ends.
void PutInSlot(Face25D& f, Edge25D* e) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (Joins(*e, f.m_v[i], f.m_v[(i + 1) % 3])) f.m_e[i] = e;
  }
}

// Whether v follows u in f's corner order.
bool Follows(const Face25D& f, const Vertex25D* u, const Vertex25D* v) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (f.m_v[i] == u) return f.m_v[(i + 1) % 3] == v;
  }
  return false;
}

}  // namespace

/* P on the side A-B of T, where the face T2 across it is flat: its corner D shares a
 * position with B (or A), so T2 lies along A-B and its side Y-D (Y the other end) runs
 * along A-B too, with the face T3 beyond. P splits T, T2 and T3: T2 keeps its zero-length
 * side and takes P instead of Y.
 *
 *            C                       fa = (C, A, P)   fb = (B, C, P)
 *          /   \                     g  = T2 with P for Y (flat: D and X share a position)
 *        /       \                   ha = (c3, a3, P) hb = (b3, c3, P), a3-b3 the side D-Y
 *      A ---- P ---- B = D
 *        \       /
 *          \   /
 *            E (T3's third corner)
 */
void TinBuilder::SplitThroughFlat(Face25D& t, std::int32_t slot, Face25D& t2, Vertex25D* p, FlipScope scope) {
  const std::size_t s = At(slot);
  Vertex25D* a = t.m_v[s];
  Vertex25D* b = t.m_v[(s + 1) % 3];
  Vertex25D* c = t.m_v[(s + 2) % 3];
  Vertex25D* d = OtherCorner(t2, a, b);
  FlatNeighbour beyond{};
  FaceBeyondFlat(t2, a, b, d, beyond);
  Face25D& t3 = *beyond.t3;
  Vertex25D* y = beyond.y;
  Vertex25D* x = y == a ? b : a;
  const std::size_t s3 = At(beyond.slot);
  Vertex25D* a3 = t3.m_v[s3];
  Vertex25D* b3 = t3.m_v[(s3 + 1) % 3];
  Vertex25D* c3 = t3.m_v[(s3 + 2) % 3];
  Edge25D* zeroSide = SideJoining(t2, d, x);

  m_mesh.AppendVertex(p);
  Face25D* fa = MakeFace(c, a, p);
  Face25D* fb = MakeFace(b, c, p);
  Face25D* g = MakeFace(t2.m_v[0] == y ? p : t2.m_v[0], t2.m_v[1] == y ? p : t2.m_v[1],
                        t2.m_v[2] == y ? p : t2.m_v[2]);
  Face25D* ha = MakeFace(c3, a3, p);
  Face25D* hb = MakeFace(b3, c3, p);
  m_hierarchy.AddChild(t, *fa, p);
  m_hierarchy.AddChild(t, *fb, p);
  m_hierarchy.Publish();
  m_hierarchy.AddChild(t2, *g, p);
  m_hierarchy.AddChild(t3, *ha, p);
  m_hierarchy.AddChild(t3, *hb, p);
  m_hierarchy.Publish();

  Face25D* fy = y == a ? fa : fb;
  Face25D* fx = y == a ? fb : fa;
  Face25D* hy = y == a3 ? ha : hb;
  Face25D* hd = y == a3 ? hb : ha;
  const auto join = [&](Vertex25D* u, Vertex25D* v, Face25D* f1, Face25D* f2) {
    const bool leftIsF1 = Follows(*f1, u, v);
    Edge25D* e = m_mesh.AddEdge(u, v, leftIsF1 ? f1 : f2, leftIsF1 ? f2 : f1);
    PutInSlot(*f1, e);
    PutInSlot(*f2, e);
  };
  t.ReplaceFaceOnEdge(c, a, fa);
  t.ReplaceFaceOnEdge(b, c, fb);
  t3.ReplaceFaceOnEdge(c3, a3, ha);
  t3.ReplaceFaceOnEdge(b3, c3, hb);
  Relink(*zeroSide, &t2, g);
  PutInSlot(*g, zeroSide);
  join(p, c, fa, fb);
  join(p, c3, ha, hb);
  join(y, p, fy, hy);
  join(x, p, fx, g);
  join(d, p, g, hd);
  m_mesh.ReleaseFace(&t);
  m_mesh.ReleaseFace(&t2);
  m_mesh.ReleaseFace(&t3);
  LegalizeOpposite(*fa, p, scope);
  LegalizeOpposite(*fb, p, scope);
  LegalizeOpposite(*ha, p, scope);
  LegalizeOpposite(*hb, p, scope);
}

/* P on a side A-B of the enclosing triangle (it has no face beyond): T alone is split.
 *
 *            C
 *          /   \
 *     fa  /     \  fb           fa = (C, A, P)   fb = (B, C, P)
 *        /       \              A-P and P-B are outer sides (right face none).
 *      A ---- P ---- B
 */
void TinBuilder::SplitOuterSide(Face25D& t, std::int32_t slot, Vertex25D* p, FlipScope scope) {
  m_mesh.AppendVertex(p);
  const std::size_t s = At(slot);
  Vertex25D* a = t.m_v[s];
  Vertex25D* b = t.m_v[(s + 1) % 3];
  Vertex25D* c = t.m_v[(s + 2) % 3];
  Face25D* fa = MakeFace(c, a, p);
  Face25D* fb = MakeFace(b, c, p);
  m_hierarchy.AddChild(t, *fa, p);
  m_hierarchy.AddChild(t, *fb, p);
  m_hierarchy.Publish();
  Edge25D* ap = m_mesh.AddEdge(a, p, fa);
  Edge25D* pb = m_mesh.AddEdge(p, b, fb);
  LinkSideSplit(t, fa, fb, ap, pb, p);
  m_mesh.ReleaseFace(&t);
  LegalizeOpposite(*fa, p, scope);
  LegalizeOpposite(*fb, p, scope);
}

void TinBuilder::LinkSideSplit(Face25D& t, Face25D* fa, Face25D* fb, Edge25D* ap, Edge25D* pb, Vertex25D* p) {
  Vertex25D* c = fa->m_v[0];
  Edge25D* pc = m_mesh.AddEdge(p, c, fa, fb);
  t.ReplaceFaceOnEdge(c, fa->m_v[1], fa);
  t.ReplaceFaceOnEdge(fb->m_v[0], c, fb);
  fa->m_e[1] = ap;
  fa->m_e[2] = pc;
  fb->m_e[1] = pc;
  fb->m_e[2] = pb;
}

void TinBuilder::LegalizeOpposite(const Face25D& f, const Vertex25D* p, FlipScope scope) {
  const std::int32_t slot = f.EdgeOppositeVertex(p);
  if (slot == kNoIndex) return;
  Legalize(f.Side(slot), scope);
}

bool TinBuilder::QuadOf(Edge25D& e, Quad& q) const {
  if (e.m_leftFace == nullptr || e.m_rightFace == nullptr) return false;  // a side of the enclosing triangle
  bool reversed = false;
  const std::int32_t leftSlot = e.m_leftFace->FindEdgeSlot(&e, reversed);
  q.f1 = reversed ? e.m_rightFace : e.m_leftFace;
  q.f2 = reversed ? e.m_leftFace : e.m_rightFace;
  bool ignored = false;
  // Normally the left face holds the edge in its own order: F1 is that face, already searched.
  q.c = reversed ? q.f1->FindEdgeSlot(&e, ignored) : leftSlot;
  q.g = q.f2->FindEdgeSlot(&e, ignored);
  if (q.c == kNoIndex || q.g == kNoIndex) return false;  // not linked as a side of both faces
  q.u = e.m_start;
  q.w = e.m_end;
  q.o1 = q.f1->Corner((q.c + 2) % 3);
  q.o2 = q.f2->Corner((q.g + 2) % 3);
  return true;
}

// Both new faces counter-clockwise: the quadrilateral is convex and the new faces cover
// exactly the old ones.
bool TinBuilder::FlipIsSound(const Quad& q) {
  return Orientation(*q.o1, *q.o2, *q.w) > 0 && Orientation(*q.o2, *q.o1, *q.u) > 0;
}

// Depth-first, on a stack of its own: after a flip the four outer edges are legalized in
// order, each with all the flips it causes before the next one.
void TinBuilder::Legalize(Edge25D* edge, FlipScope scope) {
  m_pending.push_back(edge);
  while (!m_pending.empty()) {
    Edge25D& e = *m_pending.back();
    m_pending.pop_back();
    Quad q;
    if (!QuadOf(e, q)) continue;
    if (!m_constrained.empty() && m_constrained.contains(&e)) continue;
    if (scope == FlipScope::kInsideHull && (TouchesEnclosing(*q.f1) || TouchesEnclosing(*q.f2))) continue;
    const std::size_t c = At(q.c);
    const std::size_t g = At(q.g);
    Edge25D* outer[4] = {q.f1->m_e[(c + 1) % 3], q.f1->m_e[(c + 2) % 3], q.f2->m_e[(g + 2) % 3],
                         q.f2->m_e[(g + 1) % 3]};
    if (IsOutsideCircumcircle(*q.u, *q.o2, *q.w, *q.o1)) continue;
    // The in-circle test rounds; where it asks for a flip that would fold a face, the edge stays.
    if (!FlipIsSound(q)) continue;
    if (m_flipsLeft == 0) {
      m_pending.clear();  // runaway flipping: the faces stay as they are
      return;
    }
    --m_flipsLeft;

    FlipEdge(e, q);
    for (int i = 3; i >= 0; --i) m_pending.push_back(outer[i]);
  }
}

/* The edge e = u-w between F1 = (u, w, o1) and F2 = (w, u, o2) becomes o1-o2.
 *
 *          o1                      o1
 *        /    \                  /  |  \
 *      u   F1   w      =>      u  N2 | N1  w       N1 = (o1, o2, w)
 *      u - - - -w                  \  |  /        N2 = (o2, o1, u)
 *        \ F2 /                     \ | /
 *          o2                        o2
 */
std::array<Face25D*, 2> TinBuilder::FlipEdge(Edge25D& e, const Quad& q) {
  Face25D& f1 = *q.f1;
  Face25D& f2 = *q.f2;
  const std::size_t c = At(q.c);
  const std::size_t g = At(q.g);
  Face25D* n1 = MakeFace(q.o1, q.o2, q.w);
  Face25D* n2 = MakeFace(q.o2, q.o1, q.u);
  Edge25D* a1 = f1.m_e[(c + 1) % 3];
  Edge25D* b1 = f1.m_e[(c + 2) % 3];
  Edge25D* a2 = f2.m_e[(g + 1) % 3];
  Edge25D* b2 = f2.m_e[(g + 2) % 3];

  e.m_start = q.o1;
  e.m_end = q.o2;
  n1->m_e = {&e, b2, a1};
  n2->m_e = {&e, b1, a2};

  Relink(*b1, &f1, n2);
  Relink(*b2, &f2, n1);
  Relink(*a2, &f2, n2);
  Relink(*a1, &f1, n1);
  if (e.m_leftFace == &f1) {
    e.m_leftFace = n1;
    e.m_rightFace = n2;
  } else {
    e.m_leftFace = n2;
    e.m_rightFace = n1;
  }

  m_hierarchy.AddChild(f1, *n1, q.o2);
  m_hierarchy.AddChild(f1, *n2, q.o2);
  m_hierarchy.AddChild(f2, *n1, q.o1);
  m_hierarchy.AddChild(f2, *n2, q.o1);
  m_hierarchy.Publish();
  m_mesh.ReleaseFace(&f1);
  m_mesh.ReleaseFace(&f2);
  return {n1, n2};
}

}  // namespace varnelo
