#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_set>
#include <vector>

#include "geometry/Mesh25D.h"
#include "processing/LocationHierarchy.h"

namespace varnelo {

// The incremental Delaunay triangulation of a TIN build: an enclosing triangle around the
// mesh's extents, then one vertex at a time located through the face history, split into
// the face (or the two faces along an edge) that holds it, and the Delaunay property
// restored by edge flips. Every face made stays in the history until the cleanup; the
// mesh's face list stays empty until then.
//
// Every face made is sound: counter-clockwise by an exact orientation test, or flat only
// because two corners share a position (duplicates kept when welding is off). So the
// children of a face in the history cover it exactly, and a point inside the enclosing
// triangle always leads to a current face.
//
// Copies (welding off): a vertex at exactly the position of one inserted before is a copy.
// It takes its place in the vertex list at its turn, but no face until AttachCopies: the
// insertions, flips, hull covering and constraints work on one vertex per position, as
// with welding on, and never meet a flat face or an edge between two copies. Attached
// last, each copy splits a side at its twin's position without a flip, so the faces with
// area keep their shapes; the copies of one position form a row of flat faces there.
class TinBuilder {
 public:
  // Adds the three enclosing vertices (positions 0, 1, 2, z = 0) and the enclosing face,
  // the root of the history. The mesh's vertex, face and edge lists must be empty.
  explicit TinBuilder(Mesh25D& mesh);
  TinBuilder(const TinBuilder&) = delete;
  TinBuilder& operator=(const TinBuilder&) = delete;

  // Inserts a vertex made by the mesh but not in its list. Returns false when the vertex
  // cannot be placed (outside the enclosing triangle, a NaN or infinite coordinate, on the
  // boundary of its face but on no side); it is then not inserted. A copy of an inserted
  // vertex is appended to the vertex list and kept for AttachCopies.
  bool Insert(Vertex25D* p);
  // The same with the search already done: `at` is what Locate gave for p just now.
  bool InsertLocated(Vertex25D* p, std::optional<Location> at);

  // After the last insertion: flips until every side of the convex hull of the inserted
  // vertices is an edge, then restores the Delaunay property inside the hull, so that the
  // faces touching no enclosing vertex are the Delaunay triangulation of the inserted
  // vertices alone. The flips are recorded in the history like every other.
  void CoverHull();

  // After CoverHull: makes the segment a-b between two inserted vertices a chain of edges
  // and marks them constrained. A vertex lying exactly on the segment splits it there;
  // the edges it crosses are flipped away (recorded in the history like every other flip),
  // then the faces around the new edges are made Delaunay again by flips that never cross
  // a constrained edge. Adds the number of edges marked to `pieces` (none when a and b
  // share a position). False when the segment could not be made whole: an end that is no
  // vertex of the TIN, or a constrained edge in the way (segments must not cross); the
  // pieces made up to there stay.
  bool InsertConstraint(const Vertex25D* a, const Vertex25D* b, std::int32_t& pieces);
  bool IsConstrained(const Edge25D* e) const { return m_constrained.contains(e); }

  // Lines without heights (TinDrape.cpp), after CoverHull and the constraints.
  // The corners of the convex hull of the inserted vertices, counter-clockwise, vertices
  // along its sides included; empty when they span no area.
  std::vector<const Vertex25D*> HullCorners() const;
  // The height of the TIN at (x, y): of the face that holds it; beyond the hull, of the
  // nearest point of the hull side (or corner) that face has. False outside the enclosing
  // triangle.
  bool SurfaceHeight(double x, double y, double& z) const;
  // Puts a vertex at (x, y) with height z into the TIN, made Delaunay again by flips when
  // `flips` is set (never across a constrained edge, never with an enclosing corner), with
  // none otherwise: then the faces it lies on are only split. A constrained side it splits
  // stays constrained in its two pieces. Returns the vertex at the position, with `made`
  // telling whether it is new; nullptr when it cannot be placed.
  Vertex25D* InsertAt(double x, double y, double z, bool flips, bool& made);
  // Makes a-b a chain of constrained edges. `soft`: every edge it crosses is split at the
  // crossing, at the height along that edge, and no edge is flipped but those a rounded
  // crossing leaves beside its edge; otherwise only constrained edges in the way are split so
  // (the line meets them at their height there), and the rest as InsertConstraint does.
  // Adds the edges marked to `pieces` and the crossing vertices made to `added`. False when
  // the chain could not be made whole.
  bool ConstrainThrough(const Vertex25D* a, const Vertex25D* b, bool soft, std::int32_t& pieces,
                        std::int32_t& added);

  // The last step of a build, after the hull covering and the constraints: joins the copies
  // kept by the insertions to the faces, in insertion order within each position. The first
  // copy of a position splits the side of its twin's face that leads from the twin to the
  // next corner, the face found by an exact search at the position; each further copy splits
  // that side again at the copy before it. A split side that was constrained stays so in
  // its pieces. Nothing is flipped: no face changes its shape. Where no face with area holds
  // the position (every vertex at one place) the copies stay vertices without faces.
  void AttachCopies();

  Face25D& Root() const { return m_hierarchy.Root(); }
  LocationHierarchy& Hierarchy() { return m_hierarchy; }
  const LocationHierarchy& Hierarchy() const { return m_hierarchy; }

 private:
  // The two faces of an edge as a flip sees them: F1 = (u, w, o1) holds the edge in its
  // own order at slot c, F2 = (w, u, o2) at slot g.
  struct Quad {
    Face25D* f1;
    Face25D* f2;
    std::int32_t c;
    std::int32_t g;
    Vertex25D* u;
    Vertex25D* w;
    Vertex25D* o1;
    Vertex25D* o2;
  };
  // Where Legalize may flip: everywhere, or only between faces without an enclosing corner,
  // so that the sides of the hull stay edges.
  enum class FlipScope { kEverywhere, kInsideHull };
  // A face of the history named by its index, with the position of one of its corners.
  struct FaceCorner {
    std::int32_t face;
    std::int32_t corner;
  };

  bool IsEnclosing(const Vertex25D* v) const { return m_hierarchy.IsEnclosing(v); }
  bool TouchesEnclosing(const Face25D& f) const { return m_hierarchy.TouchesEnclosing(f); }
  Face25D* MakeFace(Vertex25D* a, Vertex25D* b, Vertex25D* c);
  // The first side of t that IsPointOnEdge accepts and that p lies on exactly, where the
  // split leaves sound faces; kNoIndex when there is none. accepted tells whether
  // IsPointOnEdge accepted any side.
  std::int32_t SideToSplit(const Face25D& t, const Vertex25D& p, bool& accepted) const;
  bool SideSplitIsSound(const Face25D& t, std::int32_t slot, const Vertex25D& p) const;
  // Inserts p into the face that holds it by exact orientation tests.
  bool InsertExactly(Vertex25D* p, FlipScope scope);
  // The inserted corner of f at p's position, nullptr when there is none. Copies are not in
  // any face yet, so that corner is the one vertex at the position.
  Vertex25D* TwinCorner(const Face25D& f, const Vertex25D& p) const;
  void KeepCopy(Vertex25D* p, Vertex25D* twin);
  // Splits the side of f from its corner `corner` to the next at the copy p, which shares
  // the corner's position. Returns the face that keeps the rest of f, with p in its last
  // corner: the next copy of the position splits its last side.
  Face25D* AttachCopy(Face25D& f, std::int32_t corner, Vertex25D* p);
  // The splits: p becomes a vertex of the faces, which are made Delaunay again by the flips
  // that scope allows.
  void SplitFace(Face25D& t, Vertex25D* p, FlipScope scope);
  void SplitEdge(Face25D& t, std::int32_t slot, Vertex25D* p, FlipScope scope);
  void SplitOuterSide(Face25D& t, std::int32_t slot, Vertex25D* p, FlipScope scope);
  // Links T = (A, B, C), split at P on its side A-B, to its halves fa = (C, A, P) and
  // fb = (B, C, P), whose sides A-P and P-B are ap and pb; adds the side P-C between them.
  void LinkSideSplit(Face25D& t, Face25D* fa, Face25D* fb, Edge25D* ap, Edge25D* pb, Vertex25D* p);
  // Where the face T2 across the split side is flat because a duplicate shares a position
  // with an end of the side, P lies on T2's other long side too: the face beyond it.
  struct FlatNeighbour {
    Face25D* t3;
    std::int32_t slot;  // of the side in t3
    Vertex25D* y;       // the end of the split side that T2's long sides share
  };
  bool FaceBeyondFlat(const Face25D& t2, const Vertex25D* a, const Vertex25D* b, const Vertex25D* d,
                      FlatNeighbour& beyond) const;
  void SplitThroughFlat(Face25D& t, std::int32_t slot, Face25D& t2, Vertex25D* p, FlipScope scope);
  // Legalizes the side of f that lies opposite p, with every flip that follows.
  void LegalizeOpposite(const Face25D& f, const Vertex25D* p, FlipScope scope);
  void Legalize(Edge25D* edge, FlipScope scope);
  bool QuadOf(Edge25D& e, Quad& q) const;
  static bool FlipIsSound(const Quad& q);
  // The flips one insertion, or one edge legalized with all the flips that follow, may make.
  // With sound in-circle answers an insertion makes fewer flips than there are faces. Far
  // beyond the data (extents near 1e30) rounding alone decides the test and can call both
  // diagonals of a quadrilateral illegal, so that the same edge would flip back and forth for
  // ever, each flip adding two faces to the history: this bound ends that.
  std::size_t FlipBudget() const { return 4 * m_mesh.m_vertices.size() + 1024; }
  // Returns the two new faces, N1 and N2.
  std::array<Face25D*, 2> FlipEdge(Edge25D& e, const Quad& q);

  // Hull covering (TinHull.cpp).
  Face25D* CurrentFace(FaceCorner at, std::int32_t& corner) const;
  void FacesAround(Face25D& start, std::int32_t corner, std::vector<FaceCorner>& faces) const;
  Edge25D* FirstCrossing(Face25D& start, std::int32_t corner, const Vertex25D& b) const;
  void ForceEdge(const Vertex25D& a, FaceCorner around, const Vertex25D& b, std::vector<std::int32_t>& made);
  // From the edge e of the face f at a, the edges the segment a-b crosses in order, into
  // `crossing`, up to the first vertex on the segment's line (b itself when none lies on
  // it before): that vertex, nullptr when the walk leaves the mesh.
  const Vertex25D* CrossedEdges(const Vertex25D& a, const Face25D* f, Edge25D* e, const Vertex25D& b,
                                std::deque<Edge25D*>& crossing) const;
  // Flips the crossing edges of a-b away, each one as soon as its quadrilateral is convex;
  // the two faces of each flip go to `made`, the flipped edges that no longer cross to
  // `settled`. False when edges still cross after the bound on the turns.
  bool FlipCrossings(const Vertex25D& a, const Vertex25D& b, std::deque<Edge25D*>& crossing,
                     std::vector<std::int32_t>& made, std::vector<Edge25D*>& settled);

  // Constraints (TinConstraints.cpp).
  // A current face with v as a corner: false when the exact search finds none.
  bool FaceAtVertex(const Vertex25D& v, Face25D*& face, std::int32_t& corner) const;

  // Hull covering and draping: the vertices of faces with an enclosing corner, each once,
  // with such a face. False when a face cannot be followed.
  bool VerticesNearEnclosing(std::vector<const Vertex25D*>& near, std::vector<FaceCorner>& faces) const;
  // The split of the side e at p, which lies on it up to a rounding: the four faces of a
  // side split whichever side of e p lies on, without other flips. Returns p, or nullptr
  // when p lies in neither face of e.
  Vertex25D* SplitSideAt(Edge25D* e, Vertex25D* p);
  // Flips e away from the thin face that p (a rounding beside e) makes with it; a constrained
  // e leaves its mark on its two pieces through p.
  void FlipBesideVertex(Edge25D& e, const Quad& q, const Vertex25D* p);

  Mesh25D& m_mesh;
  LocationHierarchy m_hierarchy;
  std::vector<Edge25D*> m_pending;        // edges still to legalize, the next one on top
  std::size_t m_flipsLeft = 0;            // flips the current insertion may still make
  bool m_legalizeAfterConstraint = true;  // InsertConstraint makes the faces it flipped Delaunay
  // The edges of the constraint segments: a side table, so that the edges of a build
  // without constraints stay as small as they are.
  std::unordered_set<const Edge25D*> m_constrained;
  // Per enclosing vertex, the last face made with it: always a current face.
  std::array<FaceCorner, 3> m_enclosingFaces{};
  // The copies kept by the insertions, in insertion order, each with its twin: the vertex
  // inserted at the position.
  struct Copy {
    Vertex25D* copy;
    Vertex25D* twin;
  };
  std::vector<Copy> m_copies;
};

}  // namespace varnelo
