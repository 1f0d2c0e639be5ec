#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/Mesh25D.h"
#include "geometry/Vector3.h"

namespace varnelo {

// A TIN as plain data: its vertices and its faces, each three positions in the vertex list,
// counter-clockwise. Any set of faces will do: a TIN trimmed to a boundary or of its long
// edges is simply fewer faces, with holes where faces are missing. Faces of no area are
// passed over by whatever reads them.
struct TinFaces {
  std::vector<Vector3> m_vertices;
  std::vector<std::array<std::uint32_t, 3>> m_faces;
};

// The faces of the mesh's face list (a finished TIN, whatever faces it keeps) with the
// vertices they use.
TinFaces TinFacesOf(const Mesh25D& mesh);

}  // namespace varnelo
