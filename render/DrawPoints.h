#pragma once

#include <cstdint>

#include "geometry/InputData.h"
#include "render/RgbaImage.h"
#include "render/View.h"

namespace varnelo {

// Draws every point as a square of size x size pixels (at least one) in one colour around
// the pixel the point falls in, cut at the border. False, and nothing drawn, when the image
// is not the view's size.
bool DrawPoints(const PointList& points, const View& view, std::uint32_t colour, int size, RgbaImage& image);

// Whether the points the view shows are few enough to tell apart: on average at least four
// marks' widths apart. Where they are not (a million survey points seen whole), their marks
// would only hide the surface they describe.
bool PointsAreLegible(const PointList& points, const View& view, int size);

}  // namespace varnelo
