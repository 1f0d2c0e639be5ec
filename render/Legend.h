#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/ColourRamp.h"
#include "render/LabelFont.h"
#include "render/RgbaImage.h"

namespace varnelo {

// A height the legend marks on its bar, with its label.
struct LegendTick {
  double m_z;
  std::string m_text;
};

// The ticks of a legend over [minZ, maxZ], top first: the highest and the lowest height
// with as many decimals as show the range to three significant digits ("188.4" and "260.1"
// over a range of 72), and between them round heights a 1, 2 or 5 step apart, about four
// intervals, with the decimals of the step ("200", "220"). An empty range gives its one
// height twice; a range that is not finite gives no ticks.
std::vector<LegendTick> LegendTicks(double minZ, double maxZ);

// A height with a fixed number of decimals, "." as separator whatever the locale, and no
// sign on a zero.
std::string LegendNumberText(double value, int decimals);

struct LegendStyle {
  int m_barWidth = 20;
  int m_barHeight = 300;
  int m_tickLength = 6;
  std::uint32_t m_textColour = PackRgba(25, 25, 25);
  std::uint32_t m_panelColour = PackRgba(255, 255, 255);
};

struct LegendSize {
  int m_width;
  int m_height;
};

// The room the legend of DrawLegend takes: its panel's size.
LegendSize MeasureLegend(double minZ, double maxZ, const LegendStyle& style, LabelFont* font);

// Draws the legend of the ramp over [minZ, maxZ] on a panel whose top-right corner is at
// (right, top), right exclusive: the ramp's colours in a vertical bar, the highest height
// on top, with ticks and their labels to the right of it. Without a font (or a closed one)
// the bar and its ticks stand alone. Everything is cut at the image's border.
void DrawLegend(RgbaImage& image, const ColourRamp& ramp, double minZ, double maxZ, int right, int top,
                const LegendStyle& style, LabelFont* font);

}  // namespace varnelo
