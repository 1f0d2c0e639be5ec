#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "geometry/Point25D.h"
#include "geometry/Polyline25D.h"

namespace varnelo {

// Owned points (loaded points, grid points) and owned polylines, in file order.
using PointList = std::vector<std::unique_ptr<Point25D>>;
using PolylineList = std::vector<std::unique_ptr<Polyline25D>>;

// Sum of the vertex counts of all polylines, in list order.
std::size_t PointsInPolylines(const PolylineList& polylines);

// Destroy the objects from the last entry to the first, leaving the list empty.
void ClearPoints(PointList& points);
void ClearPolylines(PolylineList& polylines);

}  // namespace varnelo
