/*
 * Colours height differences pixel by pixel and draws the matching legend. The view is fitted
 * first, with room reserved on the right; the differences are then painted and the legend is drawn
 * in that room. The same scale and font, and the picture's height, must go to the fitting and the
 * drawing, because both derive the legend's size from them. The legend's bar takes its colours
 * from the same function as the map, so the two agree.
 */
#include "render/CutFillMap.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/Legend.h"

namespace varnelo {

namespace {

constexpr std::uint32_t kInk = PackRgba(25, 25, 25);
constexpr std::uint32_t kPanel = PackRgba(255, 255, 255);

struct Rgb {
  double r;
  double g;
  double b;
};

constexpr Rgb kFillPale{222, 234, 252};
constexpr Rgb kFillFull{18, 62, 176};
constexpr Rgb kCutPale{252, 226, 222};
constexpr Rgb kCutFull{178, 24, 28};

// Expects t within 0 to 1, which keeps each channel between its two ends. Halfway between the fill
// colours gives (120, 148, 214).
std::uint32_t Mix(const Rgb& from, const Rgb& to, double t) {
  const auto channel = [t](double a, double b) {
    return static_cast<std::uint32_t>(std::lround(a + t * (b - a)));
  };
  return PackRgba(channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b));
}

struct LegendLayout {
  int barWidth;
  int barHeight;
  int padding;
  int labelWidth;
  int width;
  int height;
};

// Sizes follow the image height within limits: 1000 rows give a bar 20 wide and 400 high. With
// labels, the padding grows to hold a line of text above and below the bar.
LegendLayout LayOut(double scale, int imageHeight, LabelFont* font) {
  const bool labels = font != nullptr && font->IsOpen();
  LegendLayout layout{};
  layout.barWidth = std::clamp(imageHeight / 50, 8, 28);
  layout.barHeight = std::clamp(imageHeight * 2 / 5, 20, 600);
  layout.padding = labels ? std::max(6, font->LineHeight() + 4) : 6;
  layout.labelWidth = 0;
  if (labels) {
    for (const LegendTick& tick : LegendTicks(-scale, scale))
      layout.labelWidth = std::max(layout.labelWidth, font->TextWidth(tick.m_text));
    layout.labelWidth = std::max({layout.labelWidth, font->TextWidth("fill"), font->TextWidth("cut")});
  }
  layout.width = 2 * 6 + layout.barWidth + 6 + (labels ? 4 : 0) + layout.labelWidth;
  layout.height = 2 * layout.padding + layout.barHeight;
  return layout;
}

}  // namespace

std::uint32_t CutFillColours::Colour(double difference, double scale) const {
  if (std::isnan(difference)) return m_background;
  if (difference == 0.0) return m_level;
  // A scale that is not positive gives the full colour at once and avoids dividing by zero.
  const double t = scale > 0.0 ? std::min(std::fabs(difference) / scale, 1.0) : 1.0;
  return difference > 0.0 ? Mix(kFillPale, kFillFull, t) : Mix(kCutPale, kCutFull, t);
}

int CutFillLegendWidth(double scale, int height, LabelFont* font) {
  return LayOut(scale, height, font).width;
}

View FitCutFillMap(double minX, double minY, double maxX, double maxY, int width, int height, double scale,
                   int margin, LabelFont* font) {
  // Fitted beside the legend, then widened to the whole picture with the map kept where it was.
  const int room = std::min(CutFillLegendWidth(scale, height, font) + margin, std::max(width / 3, 0));
  // The room is capped at a third of the width, so a wide legend may overlap the map in a small
  // picture.
  View view = FitToExtents(minX, minY, maxX, maxY, width - room, height, margin);
  view.m_width = std::max(width, 0);
  // With width 800 and room 120 the middle moves from pixel 340 to 400, so the centre goes 60
  // pixels east to leave the map in place.
  view.m_centreX += 0.5 * room * view.m_metresPerPixel;
  return view;
}

void PaintDifferences(const std::vector<double>& differences, double scale, const CutFillColours& colours,
                      RgbaImage& image) {
  const std::size_t pixels = std::min(differences.size(), image.m_pixels.size());
  for (std::size_t i = 0; i < pixels; ++i) {
    // A pixel without a difference is skipped, not painted with m_background: it keeps what the
    // image already holds.
    if (!std::isnan(differences[i])) image.m_pixels[i] = colours.Colour(differences[i], scale);
  }
}

void DrawCutFillLegend(RgbaImage& image, double scale, const CutFillColours& colours, int margin,
                       LabelFont* font) {
  if (!(scale > 0.0) || !std::isfinite(scale)) return;
  const LegendLayout layout = LayOut(scale, image.m_height, font);
  const bool labels = font != nullptr && font->IsOpen();
  const int right = image.m_width - margin;
  const int left = right - layout.width;
  const int top = margin;
  image.FillRect(left, top, right, top + layout.height, kPanel);
  const int barLeft = left + 6;
  const int barRight = barLeft + layout.barWidth;
  const int barTop = top + layout.padding;
  const int barBottom = barTop + layout.barHeight - 1;
  for (int row = 0; row < layout.barHeight; ++row) {
    // Sampled at the middle of the row: with scale 2 and 400 rows, the first row stands for 1.995
    // and the last for -1.995.
    const double d = scale - 2.0 * scale * (row + 0.5) / layout.barHeight;
    image.FillRect(barLeft, barTop + row, barRight, barTop + row + 1, colours.Colour(d, scale));
  }
  image.FrameRect(barLeft, barTop, barRight, barBottom + 1, kInk);

  const int labelHeight = labels ? font->Ascent() : 0;
  // Clears the 6 pixel tick mark and a gap of 4, the same amounts LayOut counts into the width.
  const int textLeft = barRight + 6 + 4;
  int lastLabelled = barTop - 2 * labelHeight - 1;
  const std::vector<LegendTick> ticks = LegendTicks(-scale, scale);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const bool end = i == 0 || i + 1 == ticks.size();
    // 0 at the top of the bar for +scale, 1 at its last row for -scale.
    const double share = (scale - ticks[i].m_z) / (2.0 * scale);
    const int y = barTop + static_cast<int>(std::lround(share * (barBottom - barTop)));
    const int room = labelHeight + 4;
    // The two end ticks are always drawn. With labels, an inner tick too close to the last one
    // drawn or to the bar's foot is left out along with its number, so that the texts don't
    // overlap.
    if (!end && labels && (y - lastLabelled < room || barBottom - y < room)) continue;
    image.FillRect(barRight, y, barRight + 6, y + 1, kInk);
    if (labels) font->Draw(image, textLeft, y + labelHeight / 2, ticks[i].m_text, kInk);
    lastLabelled = y;
  }
  if (labels) {
    font->Draw(image, barLeft, barTop - 4, "fill", kInk);
    font->Draw(image, barLeft, barBottom + 4 + labelHeight, "cut", kInk);
  }
}

}  // namespace varnelo
