#pragma once

#include <cstdint>
#include <optional>

#include "geometry/FacePlane.h"
#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"
#include "geometry/Vector3.h"
#include "processing/LocationHierarchy.h"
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

// What a Create run asks of the grid: the grid fields of the Create TIN&Grid dialog.
struct GridRequest {
  bool createGrid = false;      // CreateTin samples a grid only when set; CreateGrid does not look
  bool substituteZeroZ = true;  // a height of 0 becomes zeroZSubstitute
  bool invertZ = false;         // negates the heights
  double resolution = 2.0;      // the spacing of the nodes in x and y
  double zeroZSubstitute = 0.01;
  Vector3 lowerLeft{0.0, 0.0, 0.0};  // nearly equal corners stand for the mesh extents
  Vector3 upperRight{0.0, 0.0, 0.0};
  // When set, a node that lies in no face of the final TIN (outside the convex hull of the
  // vertices; a node on the hull's outline is inside) gets this height as it is, without
  // the zero substitution or inversion. Unset, such nodes fall toward 0 as always.
  std::optional<double> noData;
  // Set when the TIN was trimmed (TrimTin) before the grid, which then follows the cleanup:
  // a node is outside when no face left in the mesh's face list holds it.
  bool trimmed = false;
};

// What a grid step made. CreateGrid appends the nodes and always writes the corners; it
// writes rows and columns only when the build has a face, so that values a caller put there
// stay otherwise. CreateTin without a grid leaves every member as it is.
struct GridResults {
  PointList points;  // the nodes in order
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  Vector3 lowerLeft{0.0, 0.0, 0.0};  // the corners sampled: the request's or the mesh extents
  Vector3 upperRight{0.0, 0.0, 0.0};
  std::optional<double> noData;  // the request's, for the writers to declare
  double resolution = 0.0;       // the request's spacing of the nodes, for the raster writers
};

// Samples the TIN under construction on a square grid: row by row from the lower-left
// corner upward, each row from left to right, x and y advanced by repeated addition of the
// resolution while strictly below the upper-right corner. A node takes the height of the
// plane of the face that holds it; a node that no face holds, or whose face is vertical or
// degenerate, gets 0. A height of 0 becomes zeroZSubstitute when substituteZeroZ is set,
// and invertZ negates the result. Nearly equal corners are replaced by the mesh extents
// (in the results' corners). rows and columns receive the truncated extent / resolution,
// clamped to 32 bits. Nothing is made when the build has no face or the grid does not fit
// (GridSizeFits). False when the progress asked to cancel at a progress step: the results
// then hold the nodes made so far. With request.noData, a node outside the final TIN
// (IsInFinalTin) takes that value instead; results.noData receives the request's.
bool CreateGrid(const Mesh25D& mesh, const LocationHierarchy& locator, const GridRequest& request,
                GridResults& results, ProgressReporter& progress);

// Whether (x, y) lies in a face of the TIN that remains after the cleanup, boundary
// included, decided by exact orientation tests. face is the current face the tolerant
// search gave for the point, or nullptr. The faces that the cleanup drops are those with a
// corner of the enclosing triangle; outside the hull only those hold a point. Works before
// and after CleanupTin: it compares vertex records, not vertex numbers.
bool IsInFinalTin(const LocationHierarchy& locator, const Face25D* face, double x, double y);

}  // namespace varnelo
