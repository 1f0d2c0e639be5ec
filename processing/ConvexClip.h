#pragma once

#include <cstdint>
#include <vector>

#include "processing/FaceIndex.h"

namespace varnelo {

// A corner of a convex polygon; m_side names the line the polygon's side from this corner to
// the next lies on, where a clip made that side (the slot of a face's side, or a tag of the
// caller's), kNoSide where the side is one the polygon had before.
struct ClipVertex {
  double x;
  double y;
  std::int32_t m_side;
};

inline constexpr std::int32_t kNoSide = -1;

// Corners counter-clockwise.
using ConvexPolygon = std::vector<ClipVertex>;

// The part of the polygon where the line is at or above zero, into out; its sides along the
// line are tagged `side`. Empty when nothing of positive width remains. `values` is room
// for the line's value at every corner.
void ClipByLine(const ConvexPolygon& in, const SideLine& line, std::int32_t side, ConvexPolygon& out,
                std::vector<double>& values);

// Twice the signed area (positive for counter-clockwise corners).
double DoubleArea(const ConvexPolygon& polygon);

// The mean of the corners: inside a convex polygon with area.
PlanarPoint MeanCorner(const ConvexPolygon& polygon);

PlanarBox BoxOf(const ConvexPolygon& polygon);

}  // namespace varnelo
