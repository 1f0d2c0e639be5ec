#pragma once

#include <cstdint>
#include <vector>

#include "render/LabelFont.h"
#include "render/RgbaImage.h"
#include "render/View.h"

namespace varnelo {

// The colours of a cut/fill map: blue where the top lies above the base (fill), red where it
// lies below (cut), each deepening from a pale tint at 0 to its full colour at `scale` and
// beyond; pixels without a difference keep the background.
struct CutFillColours {
  std::uint32_t m_background = PackRgba(222, 227, 234);
  std::uint32_t m_level = PackRgba(246, 246, 246);  // a difference of exactly 0

  std::uint32_t Colour(double difference, double scale) const;
};

// The room a cut/fill map's legend takes on the right of the picture, margin included.
int CutFillLegendWidth(double scale, int height, LabelFont* font);

// The view of a width x height map that shows the extent whole with `margin` pixels free on
// every side and the legend's room kept free on the right.
View FitCutFillMap(double minX, double minY, double maxX, double maxY, int width, int height, double scale,
                   int margin, LabelFont* font);

// Paints each pixel from its difference (rows from the top, each left to right; NaN where
// there is none). The image must have width x height pixels as many as the values.
void PaintDifferences(const std::vector<double>& differences, double scale, const CutFillColours& colours,
                      RgbaImage& image);

// The legend in the top-right corner, `margin` pixels in: a bar from +scale (full blue) down
// through 0 to -scale (full red), with ticks and their numbers, "fill" above it and "cut"
// below. Without a font (or a closed one) the bar and its ticks stand alone.
void DrawCutFillLegend(RgbaImage& image, double scale, const CutFillColours& colours, int margin,
                       LabelFont* font);

}  // namespace varnelo
