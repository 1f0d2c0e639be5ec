#pragma once

#include <string>

#include "geometry/Mesh25D.h"

namespace varnelo::fuzz {

// The invariants a finished TIN keeps: indexes equal positions in the three lists, every
// face's corners and edges are in the lists, every edge slot joins its corners and the
// edge names the face on the side its direction says, an edge names only live faces, and
// (when checkOrientation) no face turns clockwise. Returns the first problem, empty when none.
std::string MeshProblem(const Mesh25D& mesh, bool checkOrientation);

}  // namespace varnelo::fuzz
