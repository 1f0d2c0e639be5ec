#pragma once

#include <string>
#include <vector>

#include "geometry/Vector3.h"

namespace varnelo {

// A chain of vertices in drawing order. A closed polyline of the input is held as its
// listed vertices (the first one is not repeated at the end) with m_closed set; outputs that
// write polylines keep them open, breaklines close them.
struct Polyline25D {
  std::vector<Vector3> m_vertices;
  std::string m_layer;    // bytes as read, compared case-sensitively
  bool m_closed = false;  // the input's closed flag: the last vertex joins the first

  void AppendVertex(const Vector3& v) { m_vertices.push_back(v); }
};

}  // namespace varnelo
