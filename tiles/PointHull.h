#pragma once

#include <vector>

#include "geometry/Planar.h"

namespace varnelo {

// The convex hull of the points, counter-clockwise from the lowest x (then y), without
// collinear boundary points, by exact orientation tests. Fewer than three corners when the
// points span no area.
std::vector<PlanarPoint> ConvexHullOf(std::vector<PlanarPoint> points);

// Where p lies against a counter-clockwise convex hull of at least three corners: -1
// outside, 0 on its outline, 1 inside, decided exactly. A hull of fewer corners has no
// inside: -1.
int HullSide(const std::vector<PlanarPoint>& hull, PlanarPoint p);

// The part of a convex polygon inside the closed box, corners computed in floating point.
std::vector<PlanarPoint> ClipToBox(const std::vector<PlanarPoint>& polygon, double minX, double minY,
                                   double maxX, double maxY);

// The distance from p to a convex polygon (0 inside it; to its one point or side when it
// has fewer than three corners).
double DistanceToPolygon(const std::vector<PlanarPoint>& polygon, PlanarPoint p);

}  // namespace varnelo
