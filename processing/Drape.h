#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Planar.h"

namespace varnelo {

class TinBuilder;
class Mesh25D;

// A line whose heights are not used: its points in order in the plane; a closed polyline
// ends with its first point again.
using PlanarLine = std::vector<PlanarPoint>;

// Lines that take their heights from the TIN of everything else.
//  - draped: each point takes the height of that TIN at its position; the line then holds
//    as a hard breakline, linear between those points.
//  - soft: the line becomes edges of the TIN without changing its surface: its points and
//    every point where it crosses an edge are put in with the TIN's height there, splitting
//    the faces and edges they lie on, and nothing is flipped.
struct SurfaceLines {
  std::vector<PlanarLine> draped;
  std::vector<PlanarLine> soft;

  bool empty() const { return draped.empty() && soft.empty(); }
};

// What the draping did.
struct DrapeCounts {
  std::int32_t drapedVertices = 0;  // vertices the draped lines added (their points, where they
                                    // meet the hull, where they cross hard lines)
  std::int32_t outside = 0;         // points of draped and soft lines outside the hull, left out
  std::int32_t softCrossings = 0;   // vertices added where soft lines cross edges
  std::int32_t softVertices = 0;    // vertices added at the points of soft lines
  std::int32_t failed = 0;          // pieces of lines that could not be made edges
  double seconds = 0.0;
};

// The lines of every polyline on `draped` or `soft` layers (bytes, case-sensitive; a layer in
// both lists is draped), in file order.
SurfaceLines LinesOnLayers(const PolylineList& polylines, const std::vector<std::string>& draped,
                           const std::vector<std::string>& soft);

// After the hull covering and the hard breaklines of a build, and before its copies are
// attached: puts the lines into the TIN, the draped ones first. Each line is clipped to the
// TIN's hull: the parts outside are left out, and where a line crosses the hull a vertex is
// put there at the surface's height. A draped line that crosses a hard line (or a draped
// line before it) meets it at a vertex with that line's height there.
void DrapeLines(TinBuilder& builder, Mesh25D& mesh, const SurfaceLines& lines, DrapeCounts& counts);

}  // namespace varnelo
