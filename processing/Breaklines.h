#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"

namespace varnelo {

// A hard breakline segment between two vertices of a mesh, named by their positions in the
// mesh's vertex list before a TIN build.
using BreaklineSegment = std::array<std::int32_t, 2>;

// Hard breaklines for a TIN build, segments in the order of their polylines in the file.
struct TinConstraints {
  std::vector<BreaklineSegment> segments;
};

// What the constraint step of a build did.
struct ConstraintCounts {
  std::int32_t segments = 0;   // constrained edges made: segments after every split
  std::int32_t crossings = 0;  // points where two segments crossed, added as vertices
  std::int32_t failed = 0;     // segments left incomplete (an end that is no TIN vertex)
  double seconds = 0.0;        // the crossing split and the insertion of the segments
};

// The segments of every polyline whose layer is one of `layers` (bytes, case-sensitive):
// each pair of neighbouring points, named by the vertices they were welded into
// (vertexOfPoint, as WeldPolylinePoints keeps it). A polyline is an open chain.
TinConstraints BreaklinesOnLayers(const PolylineList& polylines, const std::vector<std::string>& layers,
                                  const std::vector<std::int32_t>& vertexOfPoint);

// The layers that polylines are on, each once, in the order of their first polyline: the
// names a user can choose breakline layers from.
std::vector<std::string> PolylineLayers(const PolylineList& polylines);
// Those of `layers` that no polyline is on, in their order: names that make no breakline.
std::vector<std::string> LayersWithoutPolylines(const PolylineList& polylines,
                                                const std::vector<std::string>& layers);

// Splits the segments where two of them cross at a point inside both: each crossing point
// becomes a vertex appended to the mesh's vertex list (extents widened), with the height
// interpolated along the earlier segment of the two, and both segments are replaced by
// their pieces in order along them. Segments that only touch or overlap are kept: the TIN
// splits a segment at any vertex that lies on it. Returns the number of crossings.
std::int32_t SplitAtCrossings(Mesh25D& mesh, std::vector<BreaklineSegment>& segments);

}  // namespace varnelo
