#pragma once

#include "geometry/Mesh25D.h"
#include "geometry/Polyline25D.h"

namespace varnelo {

// Distance in the XY plane from (px, py) to the infinite line through the chord.
double DistanceToLine(const Segment25D& chord, double px, double py);

// Douglas-Peucker thinning of the polyline's points in place.
void GeneralizePolyline(Polyline25D& polyline, double tolerance);

}  // namespace varnelo
