/*
 * Checks which heights a legend labels and how it words them, then what the label font and the
 * legend put into an image. The text tests compare strings alone. The drawing tests measure a
 * legend, draw it with the same style and font, and find the bar and labels from the measured size
 * instead of from fixed positions. Expectations come from the ramp and the style, so a change of
 * colours there carries over to them. Tests that need a real font are skipped, or fall back to the
 * bar alone, where none is installed.
 */
#include "render/Legend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "render/LabelFont.h"
#include "tests/render/RenderTestSupport.h"

namespace varnelo {
namespace {

using namespace test;

// Keeps the order in which the ticks come, so comparing the result checks the order as well as the
// wording.
std::vector<std::string> TickTexts(double minZ, double maxZ) {
  std::vector<std::string> texts;
  for (const LegendTick& tick : LegendTicks(minZ, maxZ)) texts.push_back(tick.m_text);
  return texts;
}

TEST(Legend, TicksAndTheirTexts) {
  // A NaN end compares false with everything, so a range check has to turn it down explicitly or
  // by the way it is phrased; the last row expects no ticks for it.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    double minZ;
    double maxZ;
    // Highest first, and empty where the range gives no ticks at all.
    std::vector<std::string> texts;
  } rows[] = {
      {"WholeHundreds", 0.0, 300.0, {"300", "200", "100", "0"}},
      // The ends show the range of 72 to three digits; round heights 20 apart between them,
      // 260 left out for crowding the top.
      {"SurveyHeights", 188.363, 260.1, {"260.1", "240", "220", "200", "188.4"}},
      {"SmallAroundZero", -0.004, 0.004, {"0.00400", "0.002", "0.000", "-0.002", "-0.00400"}},
      {"FivesStep", 1000.0, 1017.0, {"1017.0", "1015", "1010", "1005", "1000.0"}},
      {"Flat", 5.0, 5.0, {"5.00", "5.00"}},
      {"Reversed", 2.0, 1.0, {}},
      {"NotANumber", nan, 1.0, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(TickTexts(r.minZ, r.maxZ), r.texts);
    const std::vector<LegendTick> ticks = LegendTicks(r.minZ, r.maxZ);
    // Equal neighbours are allowed because a flat range gives two ticks at one height, as the row
    // with 5.00 twice shows. Starting at 1 also leaves an empty list alone.
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_LE(ticks[i].m_z, ticks[i - 1].m_z);
  }
}

// A value that rounds to zero loses its minus sign: -0.0001 at two decimals is 0.00, not -0.00. A
// negative count of decimals acts as none, so 1e6 at -1 is written out as 1000000.
TEST(Legend, NumberTexts) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } rows[] = {
      {2.0, 0, "2"},          {-1.26, 1, "-1.3"},         {-0.0001, 2, "0.00"},
      {-0.0, 1, "0.0"},       {1234.5678, 3, "1234.568"}, {1e6, -1, "1000000"},
      {-250.04, 1, "-250.0"}, {0.000123, 6, "0.000123"},
  };
  for (const auto& r : rows) EXPECT_EQ(LegendNumberText(r.value, r.decimals), r.text) << r.value;
}

// Draw takes the left end of the baseline, not a top corner: text placed at (10, 30) lies to the
// right of column 10 and at or above row 30. The text used has no glyph that reaches below the
// baseline.
TEST(LabelFont, MeasuresAndDrawsInsideItsBox) {
  const std::string path = FindLabelFontFile();
  if (path.empty()) GTEST_SKIP() << "no DejaVu Sans installed";
  LabelFont font;
  ASSERT_TRUE(font.Open(path, 16));
  EXPECT_GT(font.Ascent(), 8);
  EXPECT_LE(font.Ascent(), 16);
  EXPECT_GE(font.LineHeight(), 16);
  EXPECT_GT(font.TextWidth("100"), font.TextWidth("1"));
  EXPECT_GT(font.TextWidth("1"), 0);

  RgbaImage image;
  image.Reset(80, 40, kBackground);
  const int width = font.TextWidth("-280.5");
  font.Draw(image, 10, 30, "-280.5", PackRgba(0, 0, 0));
  int inked = 0;
  for (int y = 0; y < image.m_height; ++y) {
    for (int x = 0; x < image.m_width; ++x) {
      if (image.At(x, y) == kBackground) continue;
      ++inked;
      EXPECT_GE(x, 10);
      EXPECT_LE(x, 10 + width);
      // One row of slack above the ascent.
      EXPECT_GE(y, 30 - font.Ascent() - 1);
      EXPECT_LE(y, 30);
    }
  }
  // Without this count a Draw that does nothing would pass, since the bounds are checked on
  // changed pixels alone.
  EXPECT_GT(inked, 20);

  // Text running over the border is cut, not written out of bounds.
  font.Draw(image, 70, 5, "8888", PackRgba(0, 0, 0));
}

// After a failed Open the font stays usable as an empty one: widths are zero and drawing changes
// nothing. One object goes through all three paths, so a failure must not upset the next attempt
// either.
TEST(LabelFont, FileThatIsNoFontLeavesItClosed) {
  LabelFont font;
  for (const std::string& path :
       {std::string(), std::string("/nonexistent/font.ttf"), std::string("/etc/hostname")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(font.Open(path, 12));
    EXPECT_FALSE(font.IsOpen());
    EXPECT_EQ(font.TextWidth("123"), 0);
    RgbaImage image;
    image.Reset(20, 20, kBackground);
    font.Draw(image, 2, 15, "123", PackRgba(0, 0, 0));
    EXPECT_EQ(CountNot(image, kBackground), 0);
  }
}

// Pixels of the legend drawn on a 260 x 320 image at (250, 10), whose bar is 20 x 240.
struct DrawnLegend {
  RgbaImage image;
  // As measured, not as found in the picture; the panel reaches this far left of column 250 and
  // down from row 10.
  LegendSize size;
};

// Measuring and drawing must get the same range, style and font, or the size would not describe
// the picture. A null font gives the bar without labels.
DrawnLegend DrawTestLegend(LabelFont* font) {
  const ColourRamp ramp(100.0, 200.0);
  LegendStyle style;
  style.m_barWidth = 20;
  style.m_barHeight = 240;
  DrawnLegend drawn;
  drawn.image.Reset(260, 320, kBackground);
  drawn.size = MeasureLegend(100.0, 200.0, style, font);
  DrawLegend(drawn.image, ramp, 100.0, 200.0, 250, 10, style, font);
  return drawn;
}

TEST(Legend, BarRunsThroughTheRampFromTheTopDown) {
  const ColourRamp ramp(100.0, 200.0);
  const std::string path = FindLabelFontFile();
  LabelFont font;
  const bool labels = font.Open(path, 14);
  // Where no font could be opened both rounds draw the bar alone, so the test still runs.
  for (LabelFont* f : {static_cast<LabelFont*>(nullptr), labels ? &font : nullptr}) {
    SCOPED_TRACE(f != nullptr ? "labelled" : "bar alone");
    const DrawnLegend drawn = DrawTestLegend(f);
    const int left = 250 - drawn.size.m_width;
    ASSERT_GT(left, 0);
    // Nothing outside the panel is touched, and the panel is all drawn over.
    for (int y = 0; y < drawn.image.m_height; ++y) {
      for (int x = 0; x < drawn.image.m_width; ++x) {
        const bool inPanel = x >= left && x < 250 && y >= 10 && y < 10 + drawn.size.m_height;
        // Comparing two truths checks both directions at once: a background pixel inside the panel
        // fails just like a drawn one outside.
        EXPECT_EQ(drawn.image.At(x, y) == kBackground, !inPanel) << x << "," << y;
      }
    }
    // The bar: row r takes the ramp's colour at the height of its centre, the highest on top,
    // across the bar's whole width, inside a frame of the ink's colour.
    const auto rowColour = [&ramp](int r) { return ramp.Colour(200.0 - 100.0 * (r + 0.5) / 240.0); };
    // The bar stands centred in the panel's height. Its row 0 has its centre at 200 - 100 * 0.5 /
    // 240 = 199.79, and row 239 at 100.21.
    const int barTop = 10 + (drawn.size.m_height - 240) / 2;
    int barLeft = -1;
    // The bar's left edge is the first column showing the top row's colour; this relies on the
    // panel and the frame having other colours.
    for (int x = left; x < 250 && barLeft < 0; ++x) {
      if (drawn.image.At(x, barTop) == rowColour(0)) barLeft = x;
    }
    ASSERT_GE(barLeft, 0);
    for (int r = 0; r < 240; ++r) {
      // The first and the last of the bar's 20 columns.
      EXPECT_EQ(drawn.image.At(barLeft, barTop + r), rowColour(r)) << r;
      EXPECT_EQ(drawn.image.At(barLeft + 19, barTop + r), rowColour(r)) << r;
    }
    // The default style serves here because DrawTestLegend changes the bar's size but no colours.
    const LegendStyle style;
    EXPECT_EQ(drawn.image.At(barLeft - 1, barTop + 100), style.m_textColour);
    EXPECT_EQ(drawn.image.At(barLeft + 20, barTop + 100), style.m_textColour);
    EXPECT_EQ(drawn.image.At(barLeft + 5, barTop - 1), style.m_textColour);
    EXPECT_EQ(drawn.image.At(barLeft + 5, barTop + 240), style.m_textColour);
  }
}

TEST(Legend, LabelsStandRightOfTheBar) {
  const std::string path = FindLabelFontFile();
  if (path.empty()) GTEST_SKIP() << "no DejaVu Sans installed";
  LabelFont font;
  ASSERT_TRUE(font.Open(path, 14));
  const DrawnLegend bare = DrawTestLegend(nullptr);
  const DrawnLegend labelled = DrawTestLegend(&font);
  // More than the text's width, as there is a gap beside it too.
  EXPECT_GT(labelled.size.m_width, bare.size.m_width + font.TextWidth("200"));
  // Dark text pixels right of where the bar and its ticks end, on the rows of the top and
  // the bottom label.
  const int labelsFrom = 250 - labelled.size.m_width + bare.size.m_width;
  // Counts over the rows from y0 up to but not including y1.
  const auto darkIn = [&](int y0, int y1) {
    int dark = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = labelsFrom; x < 250; ++x) {
        const std::uint32_t p = labelled.image.At(x, y);
        // The background has to be excluded by name, because its red of 1 would count as dark.
        dark += p != kBackground && RedOf(p) < 128 ? 1 : 0;
      }
    }
    return dark;
  };
  const int barTop = 10 + (labelled.size.m_height - 240) / 2;
  EXPECT_GT(darkIn(barTop - 10, barTop + 10), 10) << "top label";
  // The bottom label is centred on the bar's lower end, 240 rows below its top, hence ten rows to
  // either side of it.
  EXPECT_GT(darkIn(barTop + 230, barTop + 250), 10) << "bottom label";
  EXPECT_EQ(darkIn(0, 10), 0);
}

}  // namespace
}  // namespace varnelo
