#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/CutFillMap.h"
#include "render/ProfilePlot.h"

namespace varnelo {
namespace {

TEST(ProfilePlot, ExaggerationIsTheLargestRoundStepAtWhichTheHeightsFit) {
  // Without a font the plot of 800 x 400 spans 760 x 352 pixels; the heights take 1.1 times
  // their range.
  struct Case {
    double length, rise;
    double exaggeration;
    const char* text;
  };
  const Case cases[] = {
      {1000, 10, 20, "vertical exaggeration 20x"},    // fits at 42
      {760, 300, 1, "vertical exaggeration 1x"},      // fits at 1.07
      {100, 100, 0.2, "vertical exaggeration 0.2x"},  // fits at 0.42: a steep line squeezed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<PlotSeries> series = {{{{{0, 500}, {c.length, 500 + c.rise}}}}};
    ProfilePlotScale scale;
    const RgbaImage image = DrawProfilePlot(series, 800, 400, nullptr, scale);
    EXPECT_EQ(scale.m_exaggeration, c.exaggeration);
    EXPECT_EQ(ExaggerationText(scale.m_exaggeration), c.text);
    // The line is drawn in the first series' colour, within the plot.
    int drawn = 0;
    for (const std::uint32_t pixel : image.m_pixels) drawn += pixel == PackRgba(20, 70, 170) ? 1 : 0;
    EXPECT_GT(drawn, 300);
  }
  ProfilePlotScale scale;
  const RgbaImage empty = DrawProfilePlot({}, 200, 100, nullptr, scale);
  EXPECT_EQ(scale.m_exaggeration, 0);
  for (const std::uint32_t pixel : empty.m_pixels) ASSERT_EQ(pixel, PackRgba(255, 255, 255));
}

TEST(CutFillMap, FillIsBlueCutIsRedBothDeepeningToTheScale) {
  const CutFillColours colours;
  constexpr double kScale = 4.0;
  EXPECT_EQ(colours.Colour(std::numeric_limits<double>::quiet_NaN(), kScale), colours.m_background);
  EXPECT_EQ(colours.Colour(0.0, kScale), colours.m_level);
  for (const double d : {0.5, 2.0, 4.0}) {
    const std::uint32_t fill = colours.Colour(d, kScale);
    const std::uint32_t cut = colours.Colour(-d, kScale);
    EXPECT_GT(BlueOf(fill), RedOf(fill)) << d;
    EXPECT_GT(RedOf(cut), BlueOf(cut)) << d;
  }
  // Deeper with the difference, and no deeper beyond the scale.
  EXPECT_GT(RedOf(colours.Colour(1.0, kScale)), RedOf(colours.Colour(3.0, kScale)));
  EXPECT_GT(GreenOf(colours.Colour(-1.0, kScale)), GreenOf(colours.Colour(-3.0, kScale)));
  EXPECT_EQ(colours.Colour(40.0, kScale), colours.Colour(kScale, kScale));
  EXPECT_EQ(colours.Colour(-40.0, kScale), colours.Colour(-kScale, kScale));
}

}  // namespace
}  // namespace varnelo
