#pragma once

// A plain, slow TIN build written step by step as the algorithm reads: recursive
// location, legalization and leaf collection, the insertion queue drawn by erasing from
// the middle of an array, the face list searched linearly for duplicates and shrunk one
// erase at a time. Tests run it beside the product code on the same inputs and seeds and
// compare every list element by element.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/Vector3.h"

namespace varnelo::reference {

struct InputVertex {
  double x;
  double y;
  double z;
};

struct GridRequest {
  bool substituteZeroZ = true;
  bool invertZ = false;
  double resolution = 2.0;
  double zeroZSubstitute = 0.01;
  Vector3 lowerLeft{0.0, 0.0, 0.0};
  Vector3 upperRight{0.0, 0.0, 0.0};
};

struct Result {
  std::vector<InputVertex> vertices;               // final vertex list, in order
  std::vector<std::array<std::int32_t, 3>> faces;  // corner vertex indexes of the final faces
  std::vector<InputVertex> grid;                   // grid nodes, in order
  std::int32_t rows = -1;
  std::int32_t columns = -1;
  Vector3 lowerLeft{};
  Vector3 upperRight{};
};

// Builds the TIN of the vertices (taken as welded, in this order) whose extents are given.
// With a grid request the grid is sampled before the cleanup.
Result BuildTin(const std::vector<InputVertex>& vertices, double minX, double minY, double maxX, double maxY,
                std::uint32_t seed, const std::optional<GridRequest>& grid = std::nullopt);

}  // namespace varnelo::reference
