#pragma once

#include "geometry/Mesh25D.h"

namespace varnelo {

// The height at (x, y) of the plane through the face's corner vertices: where a vertical line
// from 20000 below zero meets it. 0 for a vertical or degenerate face and for a height below
// -20000. The one height of a TIN between its vertices: the grid's nodes take it (before
// their zero substitution) and the map's readout shows it.
double FaceHeightAt(const Face25D& face, double x, double y);

}  // namespace varnelo
