#pragma once

#include <cstdint>

#include "render/RgbaImage.h"
#include "render/View.h"

namespace varnelo {

// The segment between two pixel positions as a line one pixel wide, cut at the image's
// border, written into rows [rowBegin, rowEnd) only. Which pixels a segment sets does not
// depend on the rows asked for, so bands drawn apart join up exactly.
void DrawLine(RgbaImage& image, PixelPoint a, PixelPoint b, std::uint32_t colour, int rowBegin, int rowEnd);

}  // namespace varnelo
