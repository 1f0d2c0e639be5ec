#pragma once

// Small TINs with known geometry for the volume and profile tests: regular grids of square
// cells, each cut into two faces, with heights from a function of the position.

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/Planar.h"
#include "processing/TinFaces.h"

namespace varnelo::testing {

// A grid of nx x ny cells `cell` wide from (x0, y0); z(dx, dy) takes the position relative
// to (x0, y0). Each cell is cut along the diagonal from its lower left corner, or with
// otherDiagonal from its lower right.
inline TinFaces GridTin(double x0, double y0, double cell, int nx, int ny,
                        const std::function<double(double, double)>& z, bool otherDiagonal = false) {
  TinFaces tin;
  for (int j = 0; j <= ny; ++j) {
    for (int i = 0; i <= nx; ++i) {
      const double dx = i * cell;
      const double dy = j * cell;
      tin.m_vertices.push_back({x0 + dx, y0 + dy, z(dx, dy)});
    }
  }
  const auto at = [nx](int i, int j) { return static_cast<std::uint32_t>(j * (nx + 1) + i); };
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const std::uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      if (otherDiagonal) {
        tin.m_faces.push_back({a, b, d});
        tin.m_faces.push_back({b, c, d});
      } else {
        tin.m_faces.push_back({a, b, c});
        tin.m_faces.push_back({a, c, d});
      }
    }
  }
  return tin;
}

// A ring of plan points from (x0, y0) offsets.
inline std::vector<PlanarPoint> Ring(double x0, double y0, const std::vector<PlanarPoint>& offsets) {
  std::vector<PlanarPoint> ring;
  for (const PlanarPoint& p : offsets) ring.push_back({x0 + p.x, y0 + p.y});
  return ring;
}

// The axis-parallel square ring with lower left (x, y) and side s, from (x0, y0).
inline std::vector<PlanarPoint> Square(double x0, double y0, double x, double y, double s) {
  return Ring(x0, y0, {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
}

}  // namespace varnelo::testing
