#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "geometry/Mesh25D.h"
#include "geometry/Vector3.h"
#include "render/ColourRamp.h"
#include "render/HillShade.h"
#include "render/RgbaImage.h"

namespace varnelo::test {

inline constexpr std::uint32_t kBackground = PackRgba(1, 2, 3);
// Where the drawing tests move their meshes and views: survey coordinates.
inline constexpr double kUtmX = 500000.0;
inline constexpr double kUtmY = 5000000.0;

struct MeshData {
  std::vector<Vector3> m_vertices;
  std::vector<std::array<int, 3>> m_faces;  // counter-clockwise corner positions
};

// The mesh of `data` moved by (dx, dy).
inline std::unique_ptr<Mesh25D> MakeMesh(const MeshData& data, double dx = 0.0, double dy = 0.0) {
  auto mesh = std::make_unique<Mesh25D>();
  for (const Vector3& v : data.m_vertices) mesh->AddVertex(v.x + dx, v.y + dy, v.z);
  for (const auto& f : data.m_faces) {
    mesh->AddFace(mesh->m_vertices[f[0]], mesh->m_vertices[f[1]], mesh->m_vertices[f[2]]);
  }
  return mesh;
}

// A columns x rows lattice of squares of `side` metres from (x0, y0), each split in two
// along an alternating diagonal; the inner vertices are moved by up to a third of a side,
// and the heights are random in [0, 100). Coordinates are whole 1024ths of a metre, so a
// mesh moved to survey coordinates keeps exactly the same offsets between its vertices.
inline MeshData JitteredGrid(int columns, int rows, double x0, double y0, double side, std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> jitter(-side / 3.0, side / 3.0);
  std::uniform_real_distribution<double> height(0.0, 100.0);
  const auto moved = [&] { return std::round(jitter(engine) * 1024.0) / 1024.0; };
  MeshData data;
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= columns; ++i) {
      const bool inner = i > 0 && j > 0 && i < columns && j < rows;
      const double dx = inner ? moved() : 0.0;
      const double dy = inner ? moved() : 0.0;
      data.m_vertices.push_back({x0 + i * side + dx, y0 + j * side + dy, height(engine)});
    }
  }
  const auto at = [columns](int i, int j) { return j * (columns + 1) + i; };
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      if ((i + j) % 2 == 0) {
        data.m_faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        data.m_faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      } else {
        data.m_faces.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
        data.m_faces.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      }
    }
  }
  return data;
}

inline int CountNot(const RgbaImage& image, std::uint32_t colour) {
  int count = 0;
  for (std::uint32_t pixel : image.m_pixels) count += pixel != colour ? 1 : 0;
  return count;
}

// Whether the pixel is one of the ramp's colours under a shade that hill shading gives (from
// the darkest, for a face turned away from the light, to none): what a shaded face draws.
inline bool IsShadedRampColour(std::uint32_t pixel, const ColourRamp& ramp) {
  for (int index = 0; index <= ColourRamp::kSteps; ++index) {
    const std::uint32_t colour = ramp.Entry(index);
    for (std::uint32_t level = ShadeLevel(ShadeOfLambert(0.0)); level <= 256; ++level) {
      if (ApplyShade(colour, level) == pixel) return true;
    }
  }
  return false;
}

}  // namespace varnelo::test
