#pragma once

#include <string>

#include "geometry/Mesh25D.h"

namespace varnelo::fuzz {

// The invariants a finished TIN keeps: indexes equal positions in the three lists, every
// face's corners and edges are in the lists, every edge slot joins its corners and the
// edge names the face on the side its direction says, an edge names only live faces, and
// faces are oriented as asked. Returns the first problem, empty when none.
enum class Orientation {
  Strict,     // counter-clockwise with positive area, by an exact test
  AllowFlat,  // zero area allowed where two corners share a position (duplicate vertices)
};
std::string MeshProblem(const Mesh25D& mesh, Orientation orientation);

}  // namespace varnelo::fuzz
