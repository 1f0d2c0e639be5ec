#pragma once

#include <vector>

#include "geometry/Mesh25D.h"
#include "processing/LocationNode.h"

namespace varnelo {

// The incremental Delaunay triangulation of a TIN build: an enclosing triangle around the
// mesh's extents, then one vertex at a time located through the face history, split into
// the face (or the two faces along an edge) that holds it, and the Delaunay property
// restored by edge flips. Every face made stays in the history until the cleanup; the
// mesh's face list stays empty until then.
class TinBuilder {
 public:
  // Adds the three enclosing vertices (positions 0, 1, 2, z = 0) and the enclosing face,
  // the root of the history. The mesh's vertex, face and edge lists must be empty.
  explicit TinBuilder(Mesh25D& mesh);
  TinBuilder(const TinBuilder&) = delete;
  TinBuilder& operator=(const TinBuilder&) = delete;

  // Inserts a vertex made by the mesh but not in its list. Returns false when the vertex
  // cannot be placed (outside the enclosing triangle, a NaN or infinite coordinate, on the
  // boundary of its face but on no side); it is then not inserted.
  bool Insert(Vertex25D* p);
  // The same with the search already done: found, t and inside are what Locate gave for p
  // just now.
  bool InsertLocated(Vertex25D* p, bool found, Face25D* t, bool inside);

  Face25D& Root() const { return m_hierarchy.Root(); }
  LocationHierarchy& Hierarchy() { return m_hierarchy; }
  const LocationHierarchy& Hierarchy() const { return m_hierarchy; }

 private:
  void SplitFace(Face25D& t, Vertex25D* p);
  bool SplitEdge(Face25D& t, Vertex25D* p);
  void SplitOuterSide(Face25D& t, std::int32_t slot, Vertex25D* p);
  // Legalizes the side of f that lies opposite p, with every flip that follows.
  void LegalizeOpposite(const Face25D& f, const Vertex25D* p);
  void Legalize(Edge25D* edge);
  void FlipEdge(Face25D& f1, Face25D& f2, Edge25D& e, std::int32_t c, std::int32_t g, Vertex25D* u,
                Vertex25D* o2, Vertex25D* w, Vertex25D* o1);

  Mesh25D& m_mesh;
  LocationHierarchy m_hierarchy;
  std::vector<Edge25D*> m_pending;  // edges still to legalize, the next one on top
};

}  // namespace varnelo
