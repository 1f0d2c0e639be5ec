#pragma once

#include "geometry/Mesh25D.h"

namespace varnelo {

// Steps of a walk through the faces of a TIN build, from a face to its sides and across
// them. Every side of a current face names that face as its left or right face.

// Whether e runs between u and v, either way.
inline bool Joins(const Edge25D& e, const Vertex25D* u, const Vertex25D* v) {
  return (e.m_start == u && e.m_end == v) || (e.m_start == v && e.m_end == u);
}

// The side of f that joins u and v; nullptr when f has none.
inline Edge25D* SideJoining(const Face25D& f, const Vertex25D* u, const Vertex25D* v) {
  for (Edge25D* e : f.m_e) {
    if (Joins(*e, u, v)) return e;
  }
  return nullptr;
}

// The face across e from f: nullptr on the outer boundary, or when e does not name f.
inline Face25D* FaceAcross(const Edge25D& e, const Face25D* f) {
  if (e.m_leftFace == f) return e.m_rightFace;
  return e.m_rightFace == f ? e.m_leftFace : nullptr;
}

// The corner of f that is neither a nor b.
inline Vertex25D* OtherCorner(const Face25D& f, const Vertex25D* a, const Vertex25D* b) {
  for (Vertex25D* v : f.m_v) {
    if (v != a && v != b) return v;
  }
  return nullptr;
}

// The corner of f that is v; kNoIndex when v is no corner of f.
inline std::int32_t CornerOf(const Face25D& f, const Vertex25D* v) {
  for (std::int32_t k = 0; k < 3; ++k) {
    if (f.Corner(k) == v) return k;
  }
  return kNoIndex;
}

}  // namespace varnelo
