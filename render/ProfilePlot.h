#pragma once

#include <vector>

#include "render/LabelFont.h"
#include "render/RgbaImage.h"

namespace varnelo {

// A point of a profile in the plot: distance along the line and height.
struct PlotPoint {
  double m_distance;
  double m_height;
};

// One line's profile: the stretches drawn as connected lines, with gaps between them.
struct PlotSeries {
  std::vector<std::vector<PlotPoint>> m_stretches;
};

// What a plot shows: the vertical exaggeration it was drawn at (vertical scale over
// horizontal scale); 0 when there was nothing to draw.
struct ProfilePlotScale {
  double m_exaggeration = 0.0;
};

// Draws profiles as a width x height picture: distance along the lines against height, with
// labelled axes and round ticks, light grid lines, each series in a colour of its own (a key
// when there are several), and the vertical exaggeration stated above the plot. The
// exaggeration is the largest of 1, 2 or 5 times a power of ten that lets the heights fit:
// a flat profile is stretched upward, a steep one kept at true scale or squeezed. Without a
// font (or a closed one) the plot is drawn without its texts.
RgbaImage DrawProfilePlot(const std::vector<PlotSeries>& series, int width, int height, LabelFont* font,
                          ProfilePlotScale& scale);

// The text the plot states its exaggeration in: "vertical exaggeration 10x", "... 0.5x".
std::string ExaggerationText(double exaggeration);

}  // namespace varnelo
