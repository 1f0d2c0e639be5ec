/*
 * Builds a Delaunay triangulation by inserting points one at a time, in a seeded random order,
 * into a large enclosing triangle. Each replaced face stays in a search structure with its
 * successors below it, so a point is located by walking from the root down to a current face,
 * which is then split and repaired by edge flips. Afterwards the convex hull is completed, points
 * at already used positions are attached, and heights are sampled on a grid if asked for. The
 * enclosing triangle goes last, because both the sampling and the earlier steps still search
 * through it.
 */
#include "tests/processing/reference/ReferenceTin.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

#include "geometry/Mesh25D.h"
#include "geometry/Orientation.h"
#include "geometry/Predicates.h"
#include "processing/Grid.h"
#include "processing/InsertionOrder.h"
#include "processing/Random15.h"

namespace varnelo::reference {

namespace {

struct Face;
struct Node;

// A new edge has on its left the face whose corner order runs from start to end. A null side means
// there is no face there, as along the enclosing triangle. The index is the edge's place in
// m_edges and stays valid, since edges are reused by flips and never removed.
struct Edge {
  Segment25D seg;
  int index = -1;
  Vertex25D* start = nullptr;
  Vertex25D* end = nullptr;
  Face* left = nullptr;
  Face* right = nullptr;
};

// Slot i of e joins corners v[i] and v[i + 1], wrapping at 3, and the corners turn so that
// Orientation is positive, or zero for a face without area. The splitting and flipping code relies
// on this slot rule.
struct Face {
  Triangle25D tri;
  int index = -1;
  std::array<Vertex25D*, 3> v{};
  std::array<Edge*, 3> e{};
  Node* node = nullptr;

  // Here k is a vertex index, not a slot. The result is the slot of the side that does not touch
  // that vertex, or -1 if the vertex is no corner.
  int EdgeOppositeVertex(int k) const {
    if (v[0]->m_index != k && v[1]->m_index != k && v[2]->m_index != k) return -1;
    for (int i = 0; i < 3; ++i) {
      if (e[i]->start->m_index != k && e[i]->end->m_index != k) return i;
    }
    return -1;
  }
  // Finds the slot by edge index and reports in reversed whether the edge runs against this face's
  // corner order. It gives -1 when the edge is absent or its ends do not fit the slot.
  int FindEdgeSlot(int edgeIndex, bool& reversed) const {
    reversed = false;
    for (int i = 0; i < 3; ++i) {
      if (e[i]->index != edgeIndex) continue;
      if (e[i]->start->m_index == v[i]->m_index && e[i]->end->m_index == v[(i + 1) % 3]->m_index) return i;
      if (e[i]->start->m_index == v[(i + 1) % 3]->m_index && e[i]->end->m_index == v[i]->m_index) {
        reversed = true;
        return i;
      }
    }
    return -1;
  }
  // Hands the outer side a-b from this face to newFace, on whichever side of the edge this face
  // was.
  bool ReplaceFaceOnEdge(const Vertex25D* a, const Vertex25D* b, Face* newFace) {
    for (int i = 0; i < 3; ++i) {
      Edge* ed = e[i];
      const int s = ed->start->m_index, t = ed->end->m_index;
      if (!((s == a->m_index && t == b->m_index) || (s == b->m_index && t == a->m_index))) continue;
      if (ed->left == this) {
        ed->left = newFace;
      } else if (ed->right == this) {
        ed->right = newFace;
      } else {
        return false;
      }
      // The edge always lands in slot 0, so callers create the new face with a and b as its first
      // two corners, as in AddFace(c, a, p) followed by ReplaceFaceOnEdge(c, a, fa).
      newFace->e[0] = ed;
      return true;
    }
    return false;
  }
};

// A node without children holds a current face. After a flip two parents share the same two
// children, so this is a graph without cycles rather than a strict tree.
struct Node {
  Face* face = nullptr;
  std::vector<Node*> children;
  bool visited = false;

  // Borders count as part of a face, so several children may hold a point and the first one that
  // leads to a leaf wins. If a child holds the point but nothing below it does, the next child is
  // tried. The outputs are set only when the result is true.
  bool Locate(double x, double y, Node*& found, bool& inside) {
    if (children.empty()) {
      const PointClass where = face->tri.ClassifyPoint(x, y);
      if (where == PointClass::Outside) return false;
      found = this;
      inside = where == PointClass::Inside;
      return true;
    }
    for (Node* child : children) {
      if (child->face->tri.ClassifyPoint(x, y) != PointClass::Outside && child->Locate(x, y, found, inside)) {
        return true;
      }
    }
    return false;
  }
};

class Build {
 public:
  Build(const std::vector<InputVertex>& input, double minX, double minY, double maxX, double maxY)
      : m_minX(minX), m_minY(minY), m_maxX(maxX), m_maxY(maxY) {
    for (const InputVertex& p : input) AddVertex(p.x, p.y, p.z);
  }

  Result Run(std::uint32_t seed, const std::optional<GridRequest>& grid) {
    // Random order.
    Random15 random(seed);
    std::vector<Vertex25D*> queue;
    // Draws without replacement, and erase keeps the remaining order, so a seed fixes the whole
    // sequence. The list must end up empty, because the enclosing corners added next have to get
    // the indexes 0, 1 and 2.
    while (!m_vertices.empty()) {
      const std::size_t k = DrawIndex(m_vertices.size(), random.Next());
      queue.push_back(m_vertices[k]);
      m_vertices.erase(m_vertices.begin() + static_cast<std::ptrdiff_t>(k));
    }
    // Enclosing triangle.
    const double cx = (m_minX + m_maxX) * 0.5, cy = (m_minY + m_maxY) * 0.5;
    const double hx = std::fabs(m_maxX - cx), hy = std::fabs(m_maxY - cy);
    // For a box from 0 to 10 in both axes, r is 15 and the corners are (20, 5), (5, 20) and (-10,
    // -10). The box corners (0, 10) and (10, 0) then lie exactly on two sides, which is why
    // splitting has to handle a side with no face beyond it.
    const double r = 3.0 * (hx > hy ? hx : hy);
    Vertex25D* a = AddVertex(cx + r, cy, 0);
    Vertex25D* b = AddVertex(cx, cy + r, 0);
    Vertex25D* c = AddVertex(cx - r, cy - r, 0);
    Face* root = AddFace(a, b, c);
    root->e[0] = AddEdge(a, b, root, nullptr);
    root->e[1] = AddEdge(b, c, root, nullptr);
    root->e[2] = AddEdge(c, a, root, nullptr);
    m_root = MakeNode(root);

    while (!queue.empty()) {
      // Points are taken from the back, so the one drawn last goes in first.
      Vertex25D* p = queue.back();
      queue.pop_back();
      // A skipped point is never appended again and so is missing from the result, and later
      // vertices close up the numbering.
      if (!std::isfinite(p->x) || !std::isfinite(p->y)) continue;
      Node* node = nullptr;
      bool inside = false;
      const bool found = m_root->Locate(p->x, p->y, node, inside);
      Insert(p, found, node, inside);
    }
    // The copies come after the hull because they add faces without area, which the flips for the
    // hull would otherwise have to deal with.
    CoverHull();
    AttachCopies();

    Result result;
    // Sampling must come before Cleanup, which takes the search structure apart.
    if (grid) Grid(*grid, result);
    Cleanup();
    for (Vertex25D* v : m_vertices) result.vertices.push_back({v->x, v->y, v->z});
    for (Face* f : m_faces) result.faces.push_back({f->v[0]->m_index, f->v[1]->m_index, f->v[2]->m_index});
    return result;
  }

 private:
  Vertex25D* AddVertex(double x, double y, double z) {
    m_vertexStore.push_back(std::make_unique<Vertex25D>(Vertex25D{x, y, z, -1}));
    Vertex25D* v = m_vertexStore.back().get();
    AppendVertex(v);
    return v;
  }
  // Gives a vertex its index when it enters the mesh. Queued vertices carry an outdated index
  // until then, so this has to run before any step that compares indexes.
  void AppendVertex(Vertex25D* v) {
    v->m_index = static_cast<int>(m_vertices.size());
    m_vertices.push_back(v);
  }
  // Replaced faces are not taken out of m_faces, so code that wants current faces must check for a
  // node without children. The three edge slots and the node are left for the caller to fill.
  Face* AddFace(Vertex25D* a, Vertex25D* b, Vertex25D* c) {
    m_faceStore.push_back(std::make_unique<Face>());
    Face* f = m_faceStore.back().get();
    f->v = {a, b, c};
    f->tri = Triangle25D{{a->x, a->y}, {b->x, b->y}, {c->x, c->y}};
    f->index = static_cast<int>(m_faces.size());
    m_faces.push_back(f);
    return f;
  }
  Edge* AddEdge(Vertex25D* s, Vertex25D* t, Face* left, Face* right) {
    m_edgeStore.push_back(std::make_unique<Edge>());
    Edge* e = m_edgeStore.back().get();
    e->start = s;
    e->end = t;
    e->left = left;
    e->right = right;
    e->seg.Set(s->x, s->y, t->x, t->y);
    e->index = static_cast<int>(m_edges.size());
    m_edges.push_back(e);
    return e;
  }
  Node* MakeNode(Face* f) {
    m_nodeStore.push_back(std::make_unique<Node>());
    Node* n = m_nodeStore.back().get();
    n->face = f;
    f->node = n;
    return n;
  }
  void AddChild(Node* parent, Face* f) { parent->children.push_back(MakeNode(f)); }
  void AddChild(Node* parent, Node* child) { parent->children.push_back(child); }

  void LegalizeOpposite(Face* f, const Vertex25D* p) {
    const int slot = f->EdgeOppositeVertex(p->m_index);
    if (slot >= 0) Legalize(f->e[slot]);
  }

  // Accepts a positive turn, or a zero turn only if two corners share a position. So (0,0), (0,0),
  // (2,0) passes, while the three distinct points (0,0), (1,0), (2,0) on one line are refused.
  static bool Sound(const Vertex25D* a, const Vertex25D* b, const Vertex25D* c) {
    const int turn = Orientation(*a, *b, *c);
    const auto same = [](const Vertex25D* p, const Vertex25D* q) { return p->x == q->x && p->y == q->y; };
    return turn > 0 || (turn == 0 && (same(a, b) || same(b, c) || same(c, a)));
  }
  // Null means either that nothing lies beyond the edge or that f does not touch it.
  static Face* Across(Edge* e, Face* f) {
    return e->left == f ? e->right : (e->right == f ? e->left : nullptr);
  }
  static bool Enclosing(const Vertex25D* v) { return v->m_index <= 2; }
  static bool TouchesEnclosing(const Face* f) {
    return Enclosing(f->v[0]) || Enclosing(f->v[1]) || Enclosing(f->v[2]);
  }

  // A side is split only when P lies on its line exactly and every new face is sound.
  bool SideSound(Face* t, int i, Vertex25D* p) {
    Vertex25D *a = t->v[i], *b = t->v[(i + 1) % 3], *c = t->v[(i + 2) % 3];
    // These are the two halves of T itself. The face beyond the side is judged separately, because
    // its halves may fail although these pass.
    if (Orientation(*a, *b, *p) != 0 || !Sound(c, a, p) || !Sound(b, c, p)) return false;
    Face* t2 = Across(t->e[i], t);
    if (t2 == nullptr) return true;
    Vertex25D* d = nullptr;
    for (Vertex25D* v : t2->v) {
      if (d == nullptr && v != a && v != b) d = v;
    }
    if (Sound(a, d, p) && Sound(d, b, p)) return true;
    // T2 flat along A-B (a duplicate): the split goes on into the face beyond its other long side.
    Face* t3 = nullptr;
    int s3 = -1;
    Vertex25D* y = nullptr;
    if (!BeyondFlat(t2, a, b, d, t3, s3, y)) return false;
    return Sound(t3->v[(s3 + 2) % 3], t3->v[s3], p) && Sound(t3->v[(s3 + 1) % 3], t3->v[(s3 + 2) % 3], p);
  }

  static bool BeyondFlat(Face* t2, Vertex25D* a, Vertex25D* b, Vertex25D* d, Face*& t3, int& s3,
                         Vertex25D*& y) {
    const auto same = [](const Vertex25D* p, const Vertex25D* q) { return p->x == q->x && p->y == q->y; };
    // Say A is (0,0), B is (2,0) and D is also at (2,0). Then Y is A, and the side Y-D covers the
    // same ground as A-B, so a point at (1,0) also splits the face beyond Y-D. That face must have
    // area, or the split would have to run on even further.
    if (same(d, b)) {
      y = a;
    } else if (same(d, a)) {
      y = b;
    } else {
      return false;
    }
    for (Edge* e : t2->e) {
      if (!((e->start == y && e->end == d) || (e->start == d && e->end == y))) continue;
      t3 = Across(e, t2);
      if (t3 == nullptr || Orientation(*t3->v[0], *t3->v[1], *t3->v[2]) <= 0) return false;
      bool reversed = false;
      s3 = t3->FindEdgeSlot(e->index, reversed);
      return s3 >= 0;
    }
    return false;
  }

  // P splits T on side i, the flat T2 beyond it (P takes the place of Y) and T3 beyond T2.
  void SplitThroughFlat(Node* node, int i, Face* t2, Vertex25D* p) {
    Face* t = node->face;
    Vertex25D *a = t->v[i], *b = t->v[(i + 1) % 3], *c = t->v[(i + 2) % 3];
    Vertex25D* d = nullptr;
    for (Vertex25D* v : t2->v) {
      if (d == nullptr && v != a && v != b) d = v;
    }
    Face* t3 = nullptr;
    int s3 = -1;
    Vertex25D* y = nullptr;
    // The result is not checked because SideSound has already accepted this same split, and it
    // does so in this case only if BeyondFlat succeeds.
    BeyondFlat(t2, a, b, d, t3, s3, y);
    // X is the corner that shares D's position, so the edge between X and D has no length.
    Vertex25D* x = y == a ? b : a;
    Vertex25D *a3 = t3->v[s3], *b3 = t3->v[(s3 + 1) % 3], *c3 = t3->v[(s3 + 2) % 3];
    Edge* zero = nullptr;
    for (Edge* e : t2->e) {
      if ((e->start == d && e->end == x) || (e->start == x && e->end == d)) zero = e;
    }
    Face* fa = AddFace(c, a, p);
    Face* fb = AddFace(b, c, p);
    // Putting P in Y's slot keeps the corner order of T2. The new face is again without area,
    // between P and the two corners at one position.
    Face* g =
        AddFace(t2->v[0] == y ? p : t2->v[0], t2->v[1] == y ? p : t2->v[1], t2->v[2] == y ? p : t2->v[2]);
    Face* ha = AddFace(c3, a3, p);
    Face* hb = AddFace(b3, c3, p);
    AddChild(node, fa);
    AddChild(node, fb);
    AddChild(t2->node, g);
    AddChild(t3->node, ha);
    AddChild(t3->node, hb);
    t->ReplaceFaceOnEdge(c, a, fa);
    t->ReplaceFaceOnEdge(b, c, fb);
    t3->ReplaceFaceOnEdge(c3, a3, ha);
    t3->ReplaceFaceOnEdge(b3, c3, hb);
    if (zero->left == t2) {
      zero->left = g;
    } else if (zero->right == t2) {
      zero->right = g;
    }
    // Every new edge goes into the slot of each face that joins its ends.
    auto place = [](Face* f, Edge* e) {
      for (int k = 0; k < 3; ++k) {
        const Vertex25D *u = f->v[k], *v = f->v[(k + 1) % 3];
        if ((e->start == u && e->end == v) || (e->start == v && e->end == u)) f->e[k] = e;
      }
    };
    place(g, zero);
    // Looks up which of the two faces runs from u to v and makes that one the left side, so
    // callers may name the faces in either order.
    auto join = [&](Vertex25D* u, Vertex25D* v, Face* f1, Face* f2) {
      bool f1Left = false;
      for (int k = 0; k < 3; ++k) f1Left = f1Left || (f1->v[k] == u && f1->v[(k + 1) % 3] == v);
      Edge* e = AddEdge(u, v, f1Left ? f1 : f2, f1Left ? f2 : f1);
      place(f1, e);
      place(f2, e);
    };
    join(p, c, fa, fb);
    join(p, c3, ha, hb);
    // Which half of T and of T3 meets the Y-P edge depends on which end Y is, so each half is
    // chosen by comparing corners. The two remaining halves each border the thin face g.
    join(y, p, y == a ? fa : fb, y == a3 ? ha : hb);
    join(x, p, y == a ? fb : fa, g);
    join(d, p, g, y == a3 ? hb : ha);
    LegalizeOpposite(fa, p);
    LegalizeOpposite(fb, p);
    LegalizeOpposite(ha, p);
    LegalizeOpposite(hb, p);
  }

  // The inserted corner of f at p's position: p is a copy of it.
  static Vertex25D* Twin(const Face* f, const Vertex25D* p) {
    for (Vertex25D* v : f->v) {
      if (!Enclosing(v) && v->x == p->x && v->y == p->y) return v;
    }
    return nullptr;
  }
  // The copy gets its index and its place in the output now, but no face until AttachCopies runs.
  void KeepCopy(Vertex25D* p, Vertex25D* twin) {
    AppendVertex(p);
    m_copies.push_back({p, twin});
  }

  // Tries the tolerant search first and splits there only if all resulting faces are sound.
  // Otherwise it searches again with exact orientation tests. A copy of an inserted vertex is set
  // aside in either search, since splitting at an existing corner would create faces without area.
  void Insert(Vertex25D* p, bool found, Node* node, bool inside) {
    if (found) {
      if (Vertex25D* twin = Twin(node->face, p)) {
        KeepCopy(p, twin);
        return;
      }
    }
    if (found && inside) {
      Face* t = node->face;
      if (Sound(t->v[0], t->v[1], p) && Sound(t->v[1], t->v[2], p) && Sound(t->v[2], t->v[0], p)) {
        SplitFace(node, p);
        return;
      }
    } else if (found) {
      Face* t = node->face;
      bool accepted = false;
      for (int i = 0; i < 3; ++i) {
        if (!IsPointOnSegment(t->e[i]->seg, p->x, p->y)) continue;
        accepted = true;
        if (SideSound(t, i, p)) {
          SplitEdge(node, i, p);
          return;
        }
      }
      // The search put P on the border, but none of the sides accepts it. Only a copy is kept
      // here. Another point is left out of the mesh and of the result.
      if (!accepted) {
        Node* exact = LocateExactly(p->x, p->y);
        Vertex25D* twin = exact != nullptr ? Twin(exact->face, p) : nullptr;
        if (twin != nullptr) KeepCopy(p, twin);
        return;
      }
    }
    Node* n = LocateExactly(p->x, p->y);
    if (n == nullptr) return;
    if (Vertex25D* twin = Twin(n->face, p)) {
      KeepCopy(p, twin);
      return;
    }
    Face* t = n->face;
    int turns[3];
    for (int i = 0; i < 3; ++i) turns[i] = Orientation(*t->v[i], *t->v[(i + 1) % 3], *p);
    // Three positive turns place P strictly inside. If one is zero, P lies on that side's line and
    // the side is split instead, provided that all the new faces are sound.
    if (turns[0] > 0 && turns[1] > 0 && turns[2] > 0) {
      SplitFace(n, p);
      return;
    }
    for (int i = 0; i < 3; ++i) {
      if (turns[i] == 0 && SideSound(t, i, p)) {
        SplitEdge(n, i, p);
        return;
      }
    }
  }

  // The first child holding the point by exact orientation tests, flat ones skipped.
  Node* LocateExactly(double x, double y) const {
    const Vertex25D p{x, y, 0, -1};
    auto holds = [&p](const Face* f) {
      return Orientation(*f->v[0], *f->v[1], *f->v[2]) > 0 && Orientation(*f->v[0], *f->v[1], p) >= 0 &&
             Orientation(*f->v[1], *f->v[2], p) >= 0 && Orientation(*f->v[2], *f->v[0], p) >= 0;
    };
    Node* n = m_root;
    if (!holds(n->face)) return nullptr;
    while (!n->children.empty()) {
      Node* next = nullptr;
      for (Node* child : n->children) {
        if (next == nullptr && holds(child->face)) next = child;
      }
      // Unlike Locate, this search does not go back to try another child. When no child holds the
      // point, it ends with null.
      if (next == nullptr) return nullptr;
      n = next;
    }
    return n;
  }

  void SplitFace(Node* node, Vertex25D* p) {
    Face* t = node->face;
    Vertex25D *a = t->v[0], *b = t->v[1], *c = t->v[2];
    // P needs its new index before the repairs below, because they find the side opposite P by
    // comparing indexes.
    AppendVertex(p);
    Face* f1 = AddFace(a, b, p);
    Face* f2 = AddFace(b, c, p);
    Face* f3 = AddFace(c, a, p);
    AddChild(node, f1);
    AddChild(node, f2);
    AddChild(node, f3);
    Edge* ap = AddEdge(a, p, f3, f1);
    Edge* bp = AddEdge(b, p, f1, f2);
    Edge* cp = AddEdge(c, p, f2, f3);
    // All outer sides are handed over and all slots filled before the first repair, because a flip
    // reads the neighbours on both sides of an edge.
    t->ReplaceFaceOnEdge(a, b, f1);
    t->ReplaceFaceOnEdge(b, c, f2);
    t->ReplaceFaceOnEdge(c, a, f3);
    f1->e[1] = bp, f1->e[2] = ap;
    f2->e[1] = cp, f2->e[2] = bp;
    f3->e[1] = ap, f3->e[2] = cp;
    LegalizeOpposite(f1, p);
    LegalizeOpposite(f2, p);
    LegalizeOpposite(f3, p);
  }

  void SplitEdge(Node* node, int i, Vertex25D* p) {
    Face* t = node->face;
    Edge* side = t->e[i];
    // T2 is the neighbour that must be split along with T. Splitting T alone would leave P in the
    // middle of T2's side.
    Face* t2 = side->left == t ? side->right : (side->right == t ? side->left : nullptr);
    AppendVertex(p);
    Vertex25D *a = t->v[i], *b = t->v[(i + 1) % 3], *c = t->v[(i + 2) % 3];
    if (t2 == nullptr) {  // a side of the enclosing triangle: T alone is split
      Face* fa = AddFace(c, a, p);
      Face* fb = AddFace(b, c, p);
      AddChild(node, fa);
      AddChild(node, fb);
      Edge* ap = AddEdge(a, p, fa, nullptr);
      Edge* pb = AddEdge(p, b, fb, nullptr);
      Edge* pc = AddEdge(p, c, fa, fb);
      t->ReplaceFaceOnEdge(c, a, fa);
      t->ReplaceFaceOnEdge(b, c, fb);
      fa->e[1] = ap, fa->e[2] = pc;
      fb->e[1] = pc, fb->e[2] = pb;
      LegalizeOpposite(fa, p);
      LegalizeOpposite(fb, p);
      return;
    }
    Vertex25D* d = nullptr;
    for (Vertex25D* v : t2->v) {
      if (d == nullptr && v->m_index != a->m_index && v->m_index != b->m_index) d = v;
    }
    // SideSound has already passed, so unsound halves here mean that T2 is the flat face it looked
    // through, and the split has to reach the face behind it.
    if (!Sound(a, d, p) || !Sound(d, b, p)) {
      SplitThroughFlat(node, i, t2, p);
      return;
    }
    Face* fa = AddFace(c, a, p);
    Face* fb = AddFace(b, c, p);
    Face* fc = AddFace(a, d, p);
    Face* fd = AddFace(d, b, p);
    AddChild(node, fa);
    AddChild(node, fb);
    // The halves of T2 go below T2's own node, so searches that come down through either old face
    // find the new ones.
    AddChild(t2->node, fc);
    AddChild(t2->node, fd);
    Edge* ap = AddEdge(a, p, fa, fc);
    Edge* bp = AddEdge(b, p, fd, fb);
    Edge* pc = AddEdge(p, c, fa, fb);
    Edge* dp = AddEdge(d, p, fc, fd);
    t->ReplaceFaceOnEdge(c, a, fa);
    t->ReplaceFaceOnEdge(b, c, fb);
    t2->ReplaceFaceOnEdge(a, d, fc);
    t2->ReplaceFaceOnEdge(d, b, fd);
    fa->e[1] = ap, fa->e[2] = pc;
    fb->e[1] = pc, fb->e[2] = bp;
    fc->e[1] = dp, fc->e[2] = ap;
    fd->e[1] = bp, fd->e[2] = dp;
    LegalizeOpposite(fa, p);
    LegalizeOpposite(fb, p);
    LegalizeOpposite(fc, p);
    LegalizeOpposite(fd, p);
  }

  // The faces of an edge as a flip sees them: F1 = (u, w, o1) at slot c, F2 = (w, u, o2) at slot g.
  struct Quad {
    Face *f1, *f2;
    int c, g;
    Vertex25D *u, *w, *o1, *o2;
  };
  static bool QuadOf(Edge* e, Quad& q) {
    if (e->left == nullptr || e->right == nullptr) return false;
    bool reversed = false;
    // Only reversed is needed from this call. If the edge runs against the left face, the two
    // faces trade places, so that F1 always runs from start to end.
    e->left->FindEdgeSlot(e->index, reversed);
    q.f1 = reversed ? e->right : e->left;
    q.f2 = reversed ? e->left : e->right;
    q.c = q.f1->FindEdgeSlot(e->index, reversed);
    q.g = q.f2->FindEdgeSlot(e->index, reversed);
    if (q.c < 0 || q.g < 0) return false;
    q.u = e->start, q.w = e->end;
    // The corner opposite slot c is two slots on: for c = 1 the edge joins v[1] and v[2], and the
    // opposite corner is v[0].
    q.o1 = q.f1->v[(q.c + 2) % 3];
    q.o2 = q.f2->v[(q.g + 2) % 3];
    return true;
  }

  // Replaces an edge by the other diagonal of its two faces if the far corner is not outside the
  // circle through the other three. It then repeats this for the four surrounding edges, whose
  // neighbours have changed.
  void Legalize(Edge* e) {
    Quad q;
    if (!QuadOf(e, q)) return;
    Face *f1 = q.f1, *f2 = q.f2;
    const int c = q.c, g = q.g;
    Vertex25D *u = q.u, *w = q.w, *o1 = q.o1, *o2 = q.o2;
    // The indexes are taken before the flip, because afterwards F1 and F2 no longer describe the
    // current mesh.
    const int noted[4] = {f1->e[(c + 1) % 3]->index, f1->e[(c + 2) % 3]->index, f2->e[(g + 2) % 3]->index,
                          f2->e[(g + 1) % 3]->index};
    if (m_interiorOnly && (TouchesEnclosing(f1) || TouchesEnclosing(f2))) return;
    if (IsOutsideCircumcircle(*u, *o2, *w, *o1)) return;
    // Both new faces must have area. If the four corners do not form a strictly convex shape, the
    // other diagonal would lie outside it or make a flat face, so the edge stays.
    if (Orientation(*o1, *o2, *w) <= 0 || Orientation(*o2, *o1, *u) <= 0) return;
    FlipEdge(f1, f2, e, c, g, u, o2, w, o1);
    for (int index : noted) Legalize(m_edges[static_cast<std::size_t>(index)]);
  }

  std::array<Face*, 2> FlipEdge(Face* f1, Face* f2, Edge* e, int c, int g, Vertex25D* u, Vertex25D* o2,
                                Vertex25D* w, Vertex25D* o1) {
    Face* n1 = AddFace(o1, o2, w);
    Face* n2 = AddFace(o2, o1, u);
    Edge* a1 = f1->e[(c + 1) % 3];
    Edge* b1 = f1->e[(c + 2) % 3];
    Edge* a2 = f2->e[(g + 1) % 3];
    Edge* b2 = f2->e[(g + 2) % 3];
    // The edge object is turned in place and keeps its index, so lists that already hold it remain
    // usable. Its segment has to be set again, since the on-segment test reads it.
    e->start = o1;
    e->end = o2;
    e->seg.Set(o1->x, o1->y, o2->x, o2->y);
    // The slot order follows the new corners: n1 is (o1, o2, w), so its sides are the diagonal,
    // then o2-w, then w-o1.
    n1->e = {e, b2, a1};
    n2->e = {e, b1, a2};
    auto relink = [](Edge* ed, Face* from, Face* to) {
      if (ed->left == from) {
        ed->left = to;
      } else if (ed->right == from) {
        ed->right = to;
      }
    };
    relink(b1, f1, n2);
    relink(b2, f2, n1);
    relink(a2, f2, n2);
    relink(a1, f1, n1);
    if (e->left == f1) {
      e->left = n1;
      e->right = n2;
    } else {
      e->left = n2;
      e->right = n1;
    }
    Node* m1 = MakeNode(n1);
    Node* m2 = MakeNode(n2);
    // Both old nodes get both new nodes, because a point from either old face may now lie in
    // either new one.
    AddChild(f1->node, m1);
    AddChild(f1->node, m2);
    AddChild(f2->node, m1);
    AddChild(f2->node, m2);
    return {n1, n2};
  }

  // The copies, after everything else: per position in insertion order, each splits the
  // side from the vertex before it (the twin, found by the exact search) to the next corner
  // of its face, without flips. The faces with area come first among the children.
  void AttachCopies() {
    // Grouping by twin index brings all copies of one position together, and the stable sort keeps
    // them in insertion order within the group.
    std::stable_sort(m_copies.begin(), m_copies.end(),
                     [](const Copy& x, const Copy& y) { return x.twin->m_index < y.twin->m_index; });
    const Vertex25D* twin = nullptr;
    Face* face = nullptr;
    int corner = -1;
    for (const Copy& c : m_copies) {
      if (c.twin != twin) {
        twin = c.twin;
        face = nullptr;
        // The search runs once per position. Further copies continue from the face the last
        // attachment returned, where the newest copy is corner 2, so each one splits the side from
        // its predecessor to the same next corner.
        Node* n = LocateExactly(twin->x, twin->y);
        if (n != nullptr) {
          for (int k = 0; k < 3; ++k) {
            if (n->face->v[k] == twin) {
              face = n->face;
              corner = k;
            }
          }
        }
      }
      if (face == nullptr) continue;
      face = AttachCopy(face, corner, c.copy);
      corner = 2;
    }
  }

  Face* AttachCopy(Face* t, int i, Vertex25D* p) {
    Vertex25D *a = t->v[i], *b = t->v[(i + 1) % 3], *c = t->v[(i + 2) % 3];
    Face* t2 = Across(t->e[i], t);
    // P sits where A is, so (b, c, p) takes over the whole area of T, and (c, a, p) is flat. The
    // larger one is added first, so a search reaches it before the flat one.
    Face* fb = AddFace(b, c, p);
    Face* fa = AddFace(c, a, p);
    AddChild(t->node, fb);
    AddChild(t->node, fa);
    Edge* ap = nullptr;
    Edge* bp = nullptr;
    if (t2 == nullptr) {
      ap = AddEdge(a, p, fa, nullptr);
      bp = AddEdge(p, b, fb, nullptr);
    } else {
      Vertex25D* d = nullptr;
      for (Vertex25D* v : t2->v) {
        if (d == nullptr && v != a && v != b) d = v;
      }
      Face* fd = AddFace(d, b, p);
      Face* fc = AddFace(a, d, p);
      AddChild(t2->node, fd);
      AddChild(t2->node, fc);
      ap = AddEdge(a, p, fa, fc);
      bp = AddEdge(b, p, fd, fb);
      Edge* dp = AddEdge(d, p, fc, fd);
      t2->ReplaceFaceOnEdge(a, d, fc);
      t2->ReplaceFaceOnEdge(d, b, fd);
      fc->e[1] = dp, fc->e[2] = ap;
      fd->e[1] = bp, fd->e[2] = dp;
    }
    Edge* pc = AddEdge(p, c, fa, fb);
    t->ReplaceFaceOnEdge(c, a, fa);
    t->ReplaceFaceOnEdge(b, c, fb);
    fa->e[1] = ap, fa->e[2] = pc;
    fb->e[1] = pc, fb->e[2] = bp;
    return fb;
  }

  // The hull: every side of the convex hull of the inserted vertices made an edge by
  // flips, then the faces inside it legalized again.
  void CoverHull() {
    std::vector<Face*> current;
    // A snapshot of the current faces is taken, as m_faces also holds the replaced ones.
    for (Face* f : m_faces) {
      if (f->node->children.empty()) current.push_back(f);
    }
    // The inserted corners of faces with an enclosing corner, one vertex per position
    // (the lowest index).
    std::vector<Vertex25D*> near;
    for (Face* f : current) {
      if (!TouchesEnclosing(f)) continue;
      for (Vertex25D* v : f->v) {
        if (Enclosing(v)) continue;
        bool listed = false;
        for (Vertex25D*& n : near) {
          if (n->x == v->x && n->y == v->y) {
            listed = true;
            if (v->m_index < n->m_index) n = v;
          }
        }
        if (!listed) near.push_back(v);
      }
    }
    if (near.size() < 3) return;
    // Gift wrapping from the lowest X (then Y), counter-clockwise, taking the nearest of
    // collinear candidates so that every boundary vertex is listed.
    Vertex25D* first = near[0];
    for (Vertex25D* v : near) {
      if (v->x < first->x || (v->x == first->x && v->y < first->y)) first = v;
    }
    std::vector<Vertex25D*> hull{first};
    for (;;) {
      Vertex25D* p = hull.back();
      Vertex25D* best = nullptr;
      for (Vertex25D* q : near) {
        if (q == p) continue;
        bool allLeft = true;
        // A candidate qualifies if no listed vertex lies to the right of the line from P to it.
        // With (0,0), (1,0), (2,0) and (1,2), both (1,0) and (2,0) qualify from (0,0), and the
        // nearer one is taken.
        for (Vertex25D* r : near) allLeft = allLeft && Orientation(*p, *q, *r) >= 0;
        if (!allLeft) continue;
        const double dq = (q->x - p->x) * (q->x - p->x) + (q->y - p->y) * (q->y - p->y);
        if (best == nullptr || dq < (best->x - p->x) * (best->x - p->x) + (best->y - p->y) * (best->y - p->y))
          best = q;
      }
      // The walk ends on returning to its start. The size limit ends it even if the start is never
      // met again.
      if (best == nullptr || best == first || hull.size() > near.size()) break;
      hull.push_back(best);
    }
    bool flat = true;
    for (Vertex25D* v : near) flat = flat && Orientation(*first, *hull[1], *v) == 0;
    if (flat) return;

    std::vector<Face*> made;
    for (std::size_t i = 0; i < hull.size(); ++i) ForceEdge(hull[i], hull[(i + 1) % hull.size()], made);
    // From here on, edges next to a face with an enclosing corner are left alone. Without this,
    // the repairs could flip away the hull sides just made.
    m_interiorOnly = true;
    for (Face* f : made) {
      for (int slot = 0; slot < 3; ++slot) {
        // The check is repeated for each slot because a repair of the previous slot may already
        // have replaced this face.
        if (!f->node->children.empty() || TouchesEnclosing(f)) break;
        Legalize(f->e[slot]);
      }
    }
    m_interiorOnly = false;
  }

  // Each segment must have the other's ends strictly on opposite sides. Merely touching gives a
  // product of zero and does not count.
  static bool Crosses(const Edge* e, const Vertex25D* a, const Vertex25D* b) {
    return Orientation(*a, *b, *e->start) * Orientation(*a, *b, *e->end) < 0 &&
           Orientation(*e->start, *e->end, *a) * Orientation(*e->start, *e->end, *b) < 0;
  }

  void ForceEdge(Vertex25D* a, Vertex25D* b, std::vector<Face*>& made) {
    // The current face at a that the segment a-b enters.
    Face* f = nullptr;
    Edge* e = nullptr;
    for (Face* g : m_faces) {
      if (!g->node->children.empty()) continue;
      for (int j = 0; j < 3; ++j) {
        if (g->v[j] != a) continue;
        // B must lie strictly within the angle at A, which makes the side opposite A the first one
        // crossed. If an edge already leads from A towards B, the turn is zero, no face matches
        // and nothing has to be flipped.
        if (Orientation(*a, *g->v[(j + 1) % 3], *b) > 0 && Orientation(*a, *g->v[(j + 2) % 3], *b) < 0) {
          f = g;
          e = g->e[(j + 1) % 3];
        }
      }
    }
    if (e == nullptr) return;
    // The crossing edges, walking from a to b.
    std::deque<Edge*> crossing;
    for (;;) {
      crossing.push_back(e);
      Face* g = Across(e, f);
      if (g == nullptr) return;
      Vertex25D* w = nullptr;
      for (Vertex25D* v : g->v) {
        if (v != e->start && v != e->end) w = v;
      }
      if (w->x == b->x && w->y == b->y) break;
      const int side = Orientation(*a, *b, *w);
      // The segment runs through a vertex, so it cannot become one edge, and the mesh is left as
      // it was.
      if (side == 0) return;
      Vertex25D* left = Orientation(*a, *b, *e->start) > 0 ? e->start : e->end;
      Vertex25D* right = left == e->start ? e->end : e->start;
      // If W lies left of the segment, the next crossed side joins W to the right end of the
      // current edge. Otherwise it joins the left end to W.
      Vertex25D* p = side > 0 ? w : left;
      Vertex25D* q = side > 0 ? right : w;
      Edge* next = nullptr;
      for (Edge* side_edge : g->e) {
        if ((side_edge->start == p && side_edge->end == q) || (side_edge->start == q && side_edge->end == p))
          next = side_edge;
      }
      f = g;
      e = next;
    }
    // Flip crossing edges in convex quadrilaterals until none is left.
    const std::size_t k = crossing.size();
    // Caps the number of attempts: 3 crossing edges allow 125.
    std::size_t turnsLeft = (k + 2) * (k + 2) * (k + 2);
    while (!crossing.empty() && turnsLeft-- > 0) {
      Edge* x = crossing.front();
      crossing.pop_front();
      Quad q;
      if (!QuadOf(x, q)) continue;
      if (Orientation(*q.o1, *q.o2, *q.w) <= 0 || Orientation(*q.o2, *q.o1, *q.u) <= 0) {
        // The edge goes to the back of the queue, because flipping others can change its
        // surroundings and make its quadrilateral convex later.
        crossing.push_back(x);
        continue;
      }
      const std::array<Face*, 2> faces = FlipEdge(q.f1, q.f2, x, q.c, q.g, q.u, q.o2, q.w, q.o1);
      made.push_back(faces[0]);
      made.push_back(faces[1]);
      // The new diagonal may still cut the segment, and is then queued again.
      if (Crosses(x, a, b)) crossing.push_back(x);
    }
  }

  void Grid(const GridRequest& request, Result& result) {
    Vector3 ll = request.lowerLeft, ur = request.upperRight;
    if (!m_faces.empty()) {
      // Two nearly equal corners stand for no area at all, and the extents given to the
      // constructor are used instead. Both x and y have to agree for this.
      if (IsNearlyEqual(ll.x, ur.x, 1e-14, 1e-8) && IsNearlyEqual(ll.y, ur.y, 1e-14, 1e-8)) {
        ll = {m_minX, m_minY, ll.z};
        ur = {m_maxX, m_maxY, ur.z};
      }
      result.columns = static_cast<std::int32_t>((ur.x - ll.x) / request.resolution);
      result.rows = static_cast<std::int32_t>((ur.y - ll.y) / request.resolution);
      for (double y = ll.y; y < ur.y; y += request.resolution) {
        for (double x = ll.x; x < ur.x; x += request.resolution) {
          Node* node = nullptr;
          bool inside = false;
          double z = 0.0;
          if (m_root->Locate(x, y, node, inside) || (node = LocateExactly(x, y)) != nullptr)
            z = Height(*node->face, x, y);
          // The substitution comes before the sign change, so a substitute of 5 is stored as -5
          // when inverting. A point outside all faces has height 0 and is substituted too, as is a
          // surface height of exactly 0.
          if (z == 0.0 && request.substituteZeroZ) z = request.zeroZSubstitute;
          if (request.invertZ) z = -z;
          result.grid.push_back({x, y, z});
        }
      }
    }
    result.lowerLeft = ll;
    result.upperRight = ur;
  }

  static double Height(const Face& f, double x, double y) {
    const double ax = f.v[0]->x, ay = f.v[0]->y, az = f.v[0]->z;
    const double bx = f.v[1]->x, by = f.v[1]->y, bz = f.v[1]->z;
    const double cx = f.v[2]->x, cy = f.v[2]->y, cz = f.v[2]->z;
    // n = (C - B) x (B - A), normalized; only its Z matters against the vertical line.
    const double ux = cx - bx, uy = cy - by, uz = cz - bz;
    const double vx = bx - ax, vy = by - ay, vz = bz - az;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (std::fabs(nx / len * 0.0 + ny / len * 0.0 + nz / len * 20000.0) < 1e-5) return 0.0;
    // N = (B - A) x (C - B).
    const double mx = vy * uz - vz * uy, my = vz * ux - vx * uz, mz = vx * uy - vy * ux;
    // Cuts the plane of the face with a vertical line that starts at z = -20000 and reaches 0 at t
    // = 1. A level face at height 5 gives t = 20005 / 20000 = 1.00025, and the last line turns
    // that back into 5.
    const double t = ((mx * ax + my * ay + mz * az) - (mx * x + my * y + mz * -20000.0)) /
                     (mx * 0.0 + my * 0.0 + mz * 20000.0);
    // A negative t means a height below -20000, and NaN comes from a face whose normal has no
    // length. Both count as height 0.
    if (t < 0.0 || std::isnan(t)) return 0.0;
    return 20000.0 * t - 20000.0;
  }

  void CollectLeaves(Node* n, std::vector<Face*>& replaced, std::vector<Node*>& reached) {
    if (!n->children.empty()) {
      // Children are removed while walking, so a shared node is empty when its second parent
      // reaches it. The visited mark then tells it from a true leaf, which would otherwise bring a
      // replaced face back into the mesh.
      while (!n->children.empty()) {
        Node* child = n->children.back();
        reached.push_back(child);
        CollectLeaves(child, replaced, reached);
        n->children.pop_back();
      }
      n->visited = true;
      replaced.push_back(n->face);
    } else if (n->visited) {
      replaced.push_back(n->face);
    } else {
      bool listed = false;
      // A current face can be reached from two parents, and this search keeps it from being listed
      // twice.
      for (Face* f : m_faces) listed = listed || f == n->face;
      if (!listed) m_faces.push_back(n->face);
    }
  }

  void Cleanup() {
    m_faces.clear();
    std::vector<Face*> replaced;
    std::vector<Node*> reached;
    CollectLeaves(m_root, replaced, reached);
    for (std::size_t i = 0; i < m_faces.size();) {
      Face* f = m_faces[i];
      // This test relies on the old numbering, where 0 to 2 are the enclosing corners, so it has
      // to run before the vertices are renumbered below.
      if (f->v[0]->m_index > 2 && f->v[1]->m_index > 2 && f->v[2]->m_index > 2) {
        ++i;
        continue;
      }
      for (Edge* e : f->e) {
        if (e->left == f) {
          e->left = nullptr;
        } else if (e->right == f) {
          e->right = nullptr;
        }
      }
      m_faces.erase(m_faces.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (std::size_t i = 0; i < m_faces.size(); ++i) m_faces[i]->index = static_cast<int>(i);
    // Dropping the three enclosing corners moves every index down by 3. Faces hold pointers to
    // their vertices, so the result reads the new numbers from them.
    m_vertices.erase(m_vertices.begin(), m_vertices.begin() + 3);
    for (std::size_t i = 0; i < m_vertices.size(); ++i) m_vertices[i]->m_index = static_cast<int>(i);
  }

  double m_minX, m_minY, m_maxX, m_maxY;
  std::vector<Vertex25D*> m_vertices;
  std::vector<Face*> m_faces;
  std::vector<Edge*> m_edges;
  Node* m_root = nullptr;
  bool m_interiorOnly = false;
  // Vertices at the position of one inserted before, with that vertex: joined last.
  struct Copy {
    Vertex25D* copy;
    Vertex25D* twin;
  };
  std::vector<Copy> m_copies;
  // These four own everything the raw pointers refer to. Nothing is removed from them, so replaced
  // faces and their nodes stay valid for as long as the Build object lives.
  std::deque<std::unique_ptr<Vertex25D>> m_vertexStore;
  std::deque<std::unique_ptr<Face>> m_faceStore;
  std::deque<std::unique_ptr<Edge>> m_edgeStore;
  std::deque<std::unique_ptr<Node>> m_nodeStore;
};

}  // namespace

Result BuildTin(const std::vector<InputVertex>& vertices, double minX, double minY, double maxX, double maxY,
                std::uint32_t seed, const std::optional<GridRequest>& grid) {
  // The result holds plain values, so it stays usable after build is destroyed on return.
  Build build(vertices, minX, minY, maxX, maxY);
  return build.Run(seed, grid);
}

}  // namespace varnelo::reference
