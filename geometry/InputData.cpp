/*
 * Counts polyline vertices and empties owning lists by popping from the back, because
 * std::vector's clear does not promise an order of destruction.
 */
#include "geometry/InputData.h"

namespace varnelo {

std::size_t PointsInPolylines(const PolylineList& polylines) {
  std::size_t total = 0;
  for (const auto& polyline : polylines) total += polyline->m_vertices.size();
  return total;
}

namespace {
template <typename List>
void ClearFromBack(List& list) {
  while (!list.empty()) list.pop_back();
}
}  // namespace

void ClearPoints(PointList& points) {
  ClearFromBack(points);
}
void ClearPolylines(PolylineList& polylines) {
  ClearFromBack(polylines);
}

}  // namespace varnelo
