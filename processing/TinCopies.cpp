// Copies in a TIN build (welding off): vertices at exactly the position of one inserted
// before. Survey data often hold a station many times over. Inserted as they come, each
// copy would split a side at its twin and leave flat faces there, which no flip can pass:
// later insertions, the hull covering and the constraints would meet them everywhere, and
// the copies of one position would deepen the history where every next copy is searched.
// So the insertions keep them aside and they are joined to the faces at the very end.

#include <algorithm>

#include "geometry/Orientation.h"
#include "processing/MeshWalk.h"
#include "processing/TinBuilder.h"

namespace varnelo {

Vertex25D* TinBuilder::TwinCorner(const Face25D& f, const Vertex25D& p) const {
  for (Vertex25D* v : f.m_v) {
    if (!IsEnclosing(v) && SamePosition(*v, p)) return v;
  }
  return nullptr;
}

void TinBuilder::KeepCopy(Vertex25D* p, Vertex25D* twin) {
  m_mesh.AppendVertex(p);  // the vertex list stays in insertion order
  m_copies.push_back({p, twin});
}

/* The copy P of A, the corner `corner` of T = (A, B, C), on the side A-B, with T2 = (B, A, D)
 * across it: P takes A's place in the faces along A-B, and flat faces close the gap of zero
 * length between A and P.
 *
 *          C               fb = (B, C, P)   fa = (C, A, P), flat along A-C
 *        // \              fd = (D, B, P)   fc = (A, D, P), flat along A-D
 *       //   \
 *    A=P ----- B           The faces with area come first among the children: a search
 *       \\   /             that reaches them never tries the flat ones, whose weights
 *        \\ /              are 0/0 on the line they lie on.
 *          D
 */
Face25D* TinBuilder::AttachCopy(Face25D& t, std::int32_t corner, Vertex25D* p) {
  const std::size_t s = At(corner);
  Vertex25D* a = t.m_v[s];
  Vertex25D* b = t.m_v[(s + 1) % 3];
  Vertex25D* c = t.m_v[(s + 2) % 3];
  Edge25D* side = t.m_e[s];
  Face25D* t2 = FaceAcross(*side, &t);
  const bool constrained = !m_constrained.empty() && m_constrained.contains(side);

  Face25D* fb = MakeFace(b, c, p);
  Face25D* fa = MakeFace(c, a, p);
  m_hierarchy.AddChild(t, *fb, p);
  m_hierarchy.AddChild(t, *fa, p);
  Edge25D* ap = nullptr;
  Edge25D* bp = nullptr;
  if (t2 == nullptr) {  // a side of the enclosing triangle: T alone is split
    m_hierarchy.Publish();
    ap = m_mesh.AddEdge(a, p, fa);
    bp = m_mesh.AddEdge(p, b, fb);
  } else {
    Vertex25D* d = OtherCorner(*t2, a, b);
    Face25D* fd = MakeFace(d, b, p);
    Face25D* fc = MakeFace(a, d, p);
    m_hierarchy.AddChild(*t2, *fd, p);
    m_hierarchy.AddChild(*t2, *fc, p);
    m_hierarchy.Publish();
    ap = m_mesh.AddEdge(a, p, fa, fc);
    bp = m_mesh.AddEdge(b, p, fd, fb);
    Edge25D* dp = m_mesh.AddEdge(d, p, fc, fd);
    t2->ReplaceFaceOnEdge(a, d, fc);
    t2->ReplaceFaceOnEdge(d, b, fd);
    fc->m_e[1] = dp;
    fc->m_e[2] = ap;
    fd->m_e[1] = bp;
    fd->m_e[2] = dp;
  }
  LinkSideSplit(t, fa, fb, ap, bp, p);
  // The side A-B keeps naming T and T2, but it belongs to no current face any more.
  m_mesh.ReleaseFace(&t);
  if (t2 != nullptr) m_mesh.ReleaseFace(t2);
  if (constrained) {
    m_constrained.insert(ap);
    m_constrained.insert(bp);
  }
  return fb;
}

void TinBuilder::AttachCopies() {
  // The copies of one position in a row, in insertion order, the positions in the order of
  // their twins' insertion.
  std::stable_sort(m_copies.begin(), m_copies.end(),
                   [](const Copy& x, const Copy& y) { return x.twin->m_index < y.twin->m_index; });
  const Vertex25D* twin = nullptr;
  Face25D* face = nullptr;
  std::int32_t corner = kNoIndex;
  for (const Copy& c : m_copies) {
    if (c.twin != twin) {
      twin = c.twin;
      face = nullptr;
      // The exact search ends at a face with area; with every vertex at one place there is
      // none.
      if (Face25D* leaf = m_hierarchy.LocateExactly(twin->x, twin->y)) {
        corner = CornerOf(*leaf, twin);
        if (corner != kNoIndex) face = leaf;
      }
    }
    if (face == nullptr) continue;
    face = AttachCopy(*face, corner, c.copy);
    corner = 2;  // the copy's corner in the face returned
  }
  m_copies.clear();
  m_copies.shrink_to_fit();
}

}  // namespace varnelo
