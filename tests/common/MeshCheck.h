#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Mesh25D.h"

namespace varnelo::testing {

// The invariants a finished TIN keeps: indexes equal positions in the three lists, every
// face's corners and edges are in the lists, every edge slot joins its corners and the
// edge names the face on the side its direction says, an edge names only live faces, and
// faces are oriented as asked. Returns the first problem, empty when none.
enum class Orientation {
  Strict,     // counter-clockwise with positive area, by an exact test
  AllowFlat,  // zero area allowed where two corners share a position (duplicate vertices)
};
std::string MeshProblem(const Mesh25D& mesh, Orientation orientation);

// The checks of a TIN with hard breaklines (the breakline tests and fuzz target).
using SegmentEnds = std::vector<std::pair<Vertex25D, Vertex25D>>;

// Whether v lies on the closed segment a-b, decided exactly.
bool OnSegment(const Vertex25D& a, const Vertex25D& b, const Vertex25D& v);

// The mesh vertices on a-b in order from a, one for each position (duplicates stand for one
// another): each neighbouring pair must be an edge of a face. Empty when that holds, else
// the first missing link.
std::string ChainProblem(const Mesh25D& mesh, const Vertex25D& a, const Vertex25D& b);

// Every interior edge that lies on no segment is locally Delaunay: the vertex across it is
// not strictly inside the circle through the face on this side, as `inside(face, vertex)`
// decides. Together with the chains, that makes the TIN the constrained Delaunay
// triangulation. Empty when that holds, else the first edge that is not.
std::string DelaunayProblem(const Mesh25D& mesh, const SegmentEnds& segments,
                            const std::function<bool(const Face25D&, const Vertex25D&)>& inside);

}  // namespace varnelo::testing
