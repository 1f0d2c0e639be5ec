#pragma once

#include <cstdint>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"
#include "geometry/Vector3.h"
#include "processing/LocationNode.h"
#include "support/ProgressReporter.h"

namespace varnelo {

// The most grid nodes a Create run makes. Each node is a heap object of its own, about 48
// bytes with its list entry, and some 90 bytes of DXF plus 35 of grid file on Save: 200
// million nodes ask for about 10 GB of memory and 25 GB of files, already more than a
// desktop machine offers, while far larger requests (a tiny resolution over a wide extent
// can ask for 1e20) could only end in running out of memory.
inline constexpr double kGridNodeLimit = 200e6;

// Whether a grid of the given extent and resolution has row and column counts that fit in
// 32 bits and (columns + 1) x (rows + 1) nodes within kGridNodeLimit. Non-finite or
// negative-resolution input does not fit; a negative extent makes no nodes and fits.
bool GridSizeFits(double width, double height, double resolution);

// Samples the TIN under construction on a square grid: row by row from the lower-left
// corner upward, each row from left to right, x and y advanced by repeated addition of the
// resolution while strictly below the upper-right corner. A node takes the height of the
// plane of the face that holds it; a node that no face holds, or whose face is vertical or
// degenerate, gets 0. A height of 0 becomes zeroZSubstitute when substituteZeroZ is set,
// and invertZ negates the result. Nearly equal corners are replaced by the mesh extents
// (written back). rows and columns receive the truncated extent / resolution, clamped to
// 32 bits. Nothing is made when the build has no face or the grid does not fit
// (GridSizeFits).
void CreateGrid(const Mesh25D& mesh, const LocationHierarchy& locator, bool invertZ, bool substituteZeroZ,
                PointList& gridPoints, std::int32_t& rows, std::int32_t& columns, Vector3& lowerLeft,
                Vector3& upperRight, ProgressReporter& progress, double resolution, double zeroZSubstitute);

// The height at (x, y) of the plane through the face's corner vertices, before the zero
// substitution: 0 for a vertical or degenerate face or a height below -20000.
double FaceHeightAt(const Face25D& face, double x, double y);

}  // namespace varnelo
