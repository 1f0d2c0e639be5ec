#pragma once

#include <cstdint>

#include "geometry/InputData.h"
#include "render/RgbaImage.h"
#include "render/View.h"

namespace varnelo {

// Draws every polyline over the image as lines one pixel wide in one colour, cut at the
// border; a polyline of one vertex is one pixel. False, and nothing drawn, when the image
// is not the view's size.
bool DrawPolylines(const PolylineList& polylines, const View& view, std::uint32_t colour, RgbaImage& image);

}  // namespace varnelo
