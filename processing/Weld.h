#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/InputData.h"
#include "geometry/Mesh25D.h"

namespace varnelo {

// Offer every point to the mesh: a point within the tolerance (open square, |dX| and |dY|
// strictly below it) of an earlier vertex is dropped, every other one becomes a vertex and
// widens the extents. With weld false every point becomes a vertex.
void WeldPoints(Mesh25D& mesh, double tolerance, const PointList& points, bool weld);
void WeldPolylinePoints(Mesh25D& mesh, double tolerance, const PolylineList& polylines, bool weld);
// The same, keeping for every polyline point in list order the position in the mesh's
// vertex list of the vertex it became or was welded to.
void WeldPolylinePoints(Mesh25D& mesh, double tolerance, const PolylineList& polylines, bool weld,
                        std::vector<std::int32_t>& vertexOfPoint);
// The same without the points of the polylines that leaveOut names (lines whose heights are
// not used): their entries in vertexOfPoint are kNoIndex.
void WeldPolylinePoints(Mesh25D& mesh, double tolerance, const PolylineList& polylines, bool weld,
                        std::vector<std::int32_t>& vertexOfPoint,
                        const std::function<bool(const Polyline25D&)>& leaveOut);

}  // namespace varnelo
