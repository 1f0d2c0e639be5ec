#pragma once

#include <cmath>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"

// The welding written as the plain scan from vertex 0 upward, quadratic in the number of
// points: the yardstick that the indexed welding must match vertex for vertex.
namespace varnelo::reference {

inline void OfferPoint(Mesh25D& mesh, double tolerance, bool weld, double x, double y, double z) {
  if (weld && !mesh.m_vertices.empty()) {
    for (const Vertex25D* v : mesh.m_vertices) {
      if (std::fabs(x - v->x) < tolerance && std::fabs(y - v->y) < tolerance) return;
    }
  }
  mesh.AddVertex(x, y, z);
  if (mesh.m_minX > x) mesh.m_minX = x;
  if (mesh.m_minY > y) mesh.m_minY = y;
  if (mesh.m_minZ > z) mesh.m_minZ = z;
  if (mesh.m_maxX < x) mesh.m_maxX = x;
  if (mesh.m_maxY < y) mesh.m_maxY = y;
  if (mesh.m_maxZ < z) mesh.m_maxZ = z;
}

inline void WeldPoints(Mesh25D& mesh, double tolerance, const PointList& points, bool weld) {
  for (const auto& p : points) OfferPoint(mesh, tolerance, weld, p->x, p->y, p->z);
}

inline void WeldPolylinePoints(Mesh25D& mesh, double tolerance, const PolylineList& polylines, bool weld) {
  for (const auto& polyline : polylines) {
    for (const Vector3& p : polyline->m_vertices) OfferPoint(mesh, tolerance, weld, p.x, p.y, p.z);
  }
}

}  // namespace varnelo::reference
