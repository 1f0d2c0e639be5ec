#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/Mesh25D.h"
#include "tests/common/ExactPredicates.h"
#include "tests/common/MeshCheck.h"
#include "tests/processing/reference/ReferenceTin.h"

namespace varnelo::testing {

using reference::InputVertex;
using Corners = std::array<std::int32_t, 3>;

// Fills an empty mesh as welding with welding off would: every vertex in order, extents
// from the finite coordinates.
void LoadVertices(Mesh25D& mesh, const std::vector<InputVertex>& vertices);

// Builds the TIN of the loaded vertices inserting them in the given order of positions
// (instead of the random draw), then cleans up.
void BuildInOrder(Mesh25D& mesh, const std::vector<int>& order);

std::vector<Corners> FaceCorners(const Mesh25D& mesh);
std::vector<InputVertex> VertexList(const Mesh25D& mesh);

// How the orientation of the faces is checked; the same mesh checker serves the fuzzer.

// Indexes equal positions, faces oriented as asked, every edge slot joins its corners and
// names the face on the side its direction says. Returns the first problem found, empty
// when none.
std::string TopologyProblem(const Mesh25D& mesh, Orientation orientation);

// Uniform random points in [x0, x0 + size) × [y0, y0 + size) from a fixed seed.
std::vector<InputVertex> RandomPoints(std::size_t count, std::uint32_t seed, double x0, double y0,
                                      double size);
std::vector<InputVertex> Lattice(int columns, int rows, double spacing, double x0, double y0);
// Contour-like survey data in [x0, x0 + size) × [y0, y0 + size): `onLines` points on the
// lines x = const and y = const of a grid of `spacing` (as contours traced on a gridded
// model have them), then `scattered` uniform random points, all rounded to millimetres.
std::vector<InputVertex> ContourLike(std::size_t onLines, std::size_t scattered, std::uint32_t seed,
                                     double x0, double y0, double size, double spacing);

// The corners of the convex hull (no collinear ones), counter-clockwise: gift wrapping.
std::vector<PlanarPoint> HullCorners(const std::vector<InputVertex>& points);
// Points on the hull's boundary, corners and points along its sides alike: a triangulation
// of n points covering their hull has 2n - 2 - BoundaryCount faces.
std::size_t BoundaryCount(const std::vector<InputVertex>& points, const std::vector<PlanarPoint>& hull);

}  // namespace varnelo::testing
