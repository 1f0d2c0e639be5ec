#pragma once

#include <cstdint>
#include <functional>

#include "geometry/InputData.h"
#include "render/RgbaImage.h"
#include "render/View.h"

namespace varnelo {

// Draws every polyline over the image as lines one pixel wide in one colour, cut at the
// border; a polyline of one vertex is one pixel, a closed one's last vertex joins its first. False, and
// nothing drawn, when the image is not the view's size.
bool DrawPolylines(const PolylineList& polylines, const View& view, std::uint32_t colour, RgbaImage& image);

// The same with a colour for each polyline, from colourOf(polyline); polylines whose colour
// is 0 (fully transparent) are left out.
bool DrawPolylines(const PolylineList& polylines, const View& view,
                   const std::function<std::uint32_t(const Polyline25D&)>& colourOf, RgbaImage& image);

}  // namespace varnelo
