#include "processing/TinBuilder.h"

#include <cmath>

#include "geometry/Predicates.h"

namespace varnelo {

namespace {

// The corner of f that is neither a nor b (by index).
Vertex25D* OtherCorner(const Face25D& f, const Vertex25D* a, const Vertex25D* b) {
  for (Vertex25D* v : f.m_v) {
    if (v != a && v != b) return v;
  }
  return nullptr;
}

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
  Face25D* root = m_hierarchy.AddFace(a, b, c);
  mesh.LinkInitialEdges(*root);
}

bool TinBuilder::Insert(Vertex25D* p) {
  // A NaN or infinite coordinate would give faces with NaN corners that accept any point.
  if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
  Face25D* t = nullptr;
  bool inside = false;
  const bool found = m_hierarchy.Locate(p->x, p->y, t, inside);
  return InsertLocated(p, found, t, inside);
}

bool TinBuilder::InsertLocated(Vertex25D* p, bool found, Face25D* t, bool inside) {
  if (!std::isfinite(p->x) || !std::isfinite(p->y) || !found) return false;
  if (inside) {
    SplitFace(*t, p);
    return true;
  }
  return SplitEdge(*t, p);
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
void TinBuilder::SplitFace(Face25D& t, Vertex25D* p) {
  Vertex25D* a = t.m_v[0];
  Vertex25D* b = t.m_v[1];
  Vertex25D* c = t.m_v[2];
  m_mesh.AppendVertex(p);
  Face25D* f1 = m_hierarchy.AddFace(a, b, p);
  Face25D* f2 = m_hierarchy.AddFace(b, c, p);
  Face25D* f3 = m_hierarchy.AddFace(c, a, p);
  m_hierarchy.AddChild(t, *f1, p);
  m_hierarchy.AddChild(t, *f2, p);
  m_hierarchy.AddChild(t, *f3, p);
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
  LegalizeOpposite(*f1, p);
  LegalizeOpposite(*f2, p);
  LegalizeOpposite(*f3, p);
}

/* P on the side A-B of T = (A, B, C), with T2 = (B, A, D) across it: four faces around P.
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
bool TinBuilder::SplitEdge(Face25D& t, Vertex25D* p) {
  std::int32_t slot = kNoIndex;
  for (std::int32_t i = 0; i < 3; ++i) {
    if (IsPointOnEdge(*t.m_e[i], p->x, p->y)) {
      slot = i;
      break;
    }
  }
  if (slot == kNoIndex) return false;
  const Edge25D& side = *t.m_e[slot];
  Face25D* t2 =
      side.m_leftFace == &t ? side.m_rightFace : (side.m_rightFace == &t ? side.m_leftFace : nullptr);
  if (t2 == nullptr) {
    SplitOuterSide(t, slot, p);
    return true;
  }
  m_mesh.AppendVertex(p);
  Vertex25D* a = t.m_v[slot];
  Vertex25D* b = t.m_v[(slot + 1) % 3];
  Vertex25D* c = t.m_v[(slot + 2) % 3];
  Vertex25D* d = OtherCorner(*t2, a, b);
  Face25D* fa = m_hierarchy.AddFace(c, a, p);
  Face25D* fb = m_hierarchy.AddFace(b, c, p);
  Face25D* fc = m_hierarchy.AddFace(a, d, p);
  Face25D* fd = m_hierarchy.AddFace(d, b, p);
  m_hierarchy.AddChild(t, *fa, p);
  m_hierarchy.AddChild(t, *fb, p);
  m_hierarchy.AddChild(*t2, *fc, p);
  m_hierarchy.AddChild(*t2, *fd, p);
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
  // The side A-B keeps naming T and T2, but it belongs to no current face: nothing reads
  // its faces again.
  m_mesh.ReleaseFace(&t);
  m_mesh.ReleaseFace(t2);
  LegalizeOpposite(*fa, p);
  LegalizeOpposite(*fb, p);
  LegalizeOpposite(*fc, p);
  LegalizeOpposite(*fd, p);
  return true;
}

/* P on a side A-B of the enclosing triangle (it has no face beyond): T alone is split.
 *
 *            C
 *          /   \
 *     fa  /     \  fb           fa = (C, A, P)   fb = (B, C, P)
 *        /       \              A-P and P-B are outer sides (right face none).
 *      A ---- P ---- B
 */
void TinBuilder::SplitOuterSide(Face25D& t, std::int32_t slot, Vertex25D* p) {
  m_mesh.AppendVertex(p);
  Vertex25D* a = t.m_v[slot];
  Vertex25D* b = t.m_v[(slot + 1) % 3];
  Vertex25D* c = t.m_v[(slot + 2) % 3];
  Face25D* fa = m_hierarchy.AddFace(c, a, p);
  Face25D* fb = m_hierarchy.AddFace(b, c, p);
  m_hierarchy.AddChild(t, *fa, p);
  m_hierarchy.AddChild(t, *fb, p);
  Edge25D* ap = m_mesh.AddEdge(a, p, fa);
  Edge25D* pb = m_mesh.AddEdge(p, b, fb);
  Edge25D* pc = m_mesh.AddEdge(p, c, fa, fb);
  t.ReplaceFaceOnEdge(c, a, fa);
  t.ReplaceFaceOnEdge(b, c, fb);
  fa->m_e[1] = ap;
  fa->m_e[2] = pc;
  fb->m_e[1] = pc;
  fb->m_e[2] = pb;
  m_mesh.ReleaseFace(&t);
  LegalizeOpposite(*fa, p);
  LegalizeOpposite(*fb, p);
}

void TinBuilder::LegalizeOpposite(const Face25D& f, const Vertex25D* p) {
  const std::int32_t slot = f.EdgeOppositeVertex(p);
  if (slot == kNoIndex) return;
  Legalize(f.m_e[slot]);
}

// Depth-first like the recursion it replaces: after a flip the four outer edges are
// legalized in order, each with all the flips it causes before the next one.
void TinBuilder::Legalize(Edge25D* edge) {
  m_pending.push_back(edge);
  while (!m_pending.empty()) {
    Edge25D& e = *m_pending.back();
    m_pending.pop_back();
    if (e.m_leftFace == nullptr || e.m_rightFace == nullptr) continue;  // a side of the enclosing triangle

    bool reversed = false;
    e.m_leftFace->FindEdgeSlot(&e, reversed);
    Face25D& f1 = reversed ? *e.m_rightFace : *e.m_leftFace;
    Face25D& f2 = reversed ? *e.m_leftFace : *e.m_rightFace;
    const std::int32_t c = f1.FindEdgeSlot(&e, reversed);
    const std::int32_t g = f2.FindEdgeSlot(&e, reversed);
    if (c == kNoIndex || g == kNoIndex) continue;  // not linked as a side of both faces

    Vertex25D* u = e.m_start;
    Vertex25D* w = e.m_end;
    Vertex25D* o1 = f1.m_v[(c + 2) % 3];
    Vertex25D* o2 = f2.m_v[(g + 2) % 3];
    Edge25D* outer[4] = {f1.m_e[(c + 1) % 3], f1.m_e[(c + 2) % 3], f2.m_e[(g + 2) % 3], f2.m_e[(g + 1) % 3]};
    if (IsOutsideCircumcircle(*u, *o2, *w, *o1)) continue;

    FlipEdge(f1, f2, e, c, g, u, o2, w, o1);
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
void TinBuilder::FlipEdge(Face25D& f1, Face25D& f2, Edge25D& e, std::int32_t c, std::int32_t g, Vertex25D* u,
                          Vertex25D* o2, Vertex25D* w, Vertex25D* o1) {
  Face25D* n1 = m_hierarchy.AddFace(o1, o2, w);
  Face25D* n2 = m_hierarchy.AddFace(o2, o1, u);
  Edge25D* a1 = f1.m_e[(c + 1) % 3];
  Edge25D* b1 = f1.m_e[(c + 2) % 3];
  Edge25D* a2 = f2.m_e[(g + 1) % 3];
  Edge25D* b2 = f2.m_e[(g + 2) % 3];

  e.m_start = o1;
  e.m_end = o2;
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

  m_hierarchy.AddChild(f1, *n1, o2);
  m_hierarchy.AddChild(f1, *n2, o2);
  m_hierarchy.AddChild(f2, *n1, o1);
  m_hierarchy.AddChild(f2, *n2, o1);
  m_mesh.ReleaseFace(&f1);
  m_mesh.ReleaseFace(&f2);
}

}  // namespace varnelo
