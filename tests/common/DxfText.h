/*
 * Gathers entities in call order as group code and value lines in one string; Text wraps them in
 * an ENTITIES section without changing the builder, so more can follow.
 */
#pragma once

// A small DXF drawing in the form the reader takes (subclass markers, lightweight
// polylines), built entity by entity.

#include <cstdio>
#include <string>
#include <vector>

#include "geometry/Vector3.h"

namespace varnelo::testing {

class DxfText {
 public:
  DxfText& Point(double x, double y, double z, const std::string& layer = "PTS") {
    m_entities += "  0\nPOINT\n100\nAcDbEntity\n  8\n" + layer + "\n100\nAcDbPoint\n 10\n" + Num(x) +
                  "\n 20\n" + Num(y) + "\n 30\n" + Num(z) + "\n";
    return *this;
  }

  // Group 38 gives one elevation for all vertices, taken from the first: (0, 0, 9), (20, 0, 5) is
  // written flat at 9.
  DxfText& Polyline(const std::vector<Vector3>& vertices, const std::string& layer) {
    m_entities += "  0\nLWPOLYLINE\n100\nAcDbEntity\n  8\n" + layer + "\n100\nAcDbPolyline\n 90\n" +
                  std::to_string(vertices.size()) + "\n 70\n0\n 38\n" +
                  Num(vertices.empty() ? 0.0 : vertices.front().z) + "\n";
    for (const Vector3& v : vertices) m_entities += " 10\n" + Num(v.x) + "\n 20\n" + Num(v.y) + "\n";
    return *this;
  }

  std::string Text() const {
    return "  0\nSECTION\n  2\nENTITIES\n" + m_entities + "  0\nENDSEC\n  0\nEOF\n";
  }

 private:
  // Seventeen significant digits bring any finite double back unchanged: 0.1 becomes
  // 0.10000000000000001.
  static std::string Num(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
  }

  std::string m_entities;
};

}  // namespace varnelo::testing
