#include "render/Legend.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace varnelo {
namespace {

constexpr int kMaxDecimals = 6;

// Decimals that show a span to three significant digits.
int DecimalsForSpan(double span) {
  if (!(span > 0.0)) return 2;
  return std::clamp(2 - static_cast<int>(std::floor(std::log10(span))), 0, kMaxDecimals);
}

// The layout shared by measuring and drawing: the panel's padding, and the labels' column.
struct LegendLayout {
  std::vector<LegendTick> m_ticks;
  int m_padding;
  int m_labelGap;
  int m_labelWidth;
  int m_width;
  int m_height;
};

LegendLayout LayOut(double minZ, double maxZ, const LegendStyle& style, LabelFont* font) {
  LegendLayout layout;
  layout.m_ticks = LegendTicks(minZ, maxZ);
  const bool labels = font != nullptr && font->IsOpen();
  // Room above and below the bar for half a label at either end.
  layout.m_padding = labels ? std::max(6, font->Ascent() / 2 + 4) : 6;
  layout.m_labelGap = labels ? 4 : 0;
  layout.m_labelWidth = 0;
  if (labels) {
    for (const LegendTick& tick : layout.m_ticks) {
      layout.m_labelWidth = std::max(layout.m_labelWidth, font->TextWidth(tick.m_text));
    }
  }
  layout.m_width =
      2 * layout.m_padding + style.m_barWidth + style.m_tickLength + layout.m_labelGap + layout.m_labelWidth;
  layout.m_height = 2 * layout.m_padding + style.m_barHeight;
  return layout;
}

}  // namespace

std::string LegendNumberText(double value, int decimals) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::max(decimals, 0));
  if (error != std::errc{}) return "?";
  std::string text(buffer, end);
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

std::vector<LegendTick> LegendTicks(double minZ, double maxZ) {
  std::vector<LegendTick> ticks;
  if (!std::isfinite(minZ) || !std::isfinite(maxZ) || minZ > maxZ) return ticks;
  const double span = maxZ - minZ;
  const int endDecimals = DecimalsForSpan(span);
  ticks.push_back({maxZ, LegendNumberText(maxZ, endDecimals)});
  if (span > 0.0 && std::isfinite(span)) {
    // A step of 1, 2 or 5 times a power of ten that cuts the range into about four parts.
    int exponent = static_cast<int>(std::floor(std::log10(span / 4.0)));
    const double mantissa = span / 4.0 / std::pow(10.0, exponent);
    double factor = mantissa <= 1.0 ? 1.0 : mantissa <= 2.0 ? 2.0 : mantissa <= 5.0 ? 5.0 : 10.0;
    if (factor == 10.0) {
      factor = 1.0;
      ++exponent;
    }
    const double step = factor * std::pow(10.0, exponent);
    const int stepDecimals = std::clamp(-exponent, 0, kMaxDecimals);
    // From the top down; a tick closer than a tenth of a step to an end would crowd its label.
    // The count is bounded because far from zero the multiples may not change with k.
    double k = std::floor(maxZ / step);
    for (int count = 0; count < 12 && k * step > minZ; ++count, k -= 1.0) {
      const double z = k * step;
      if (z < maxZ - 0.1 * step && z > minZ + 0.1 * step)
        ticks.push_back({z, LegendNumberText(z, stepDecimals)});
    }
  }
  ticks.push_back({minZ, LegendNumberText(minZ, endDecimals)});
  return ticks;
}

LegendSize MeasureLegend(double minZ, double maxZ, const LegendStyle& style, LabelFont* font) {
  const LegendLayout layout = LayOut(minZ, maxZ, style, font);
  return {layout.m_width, layout.m_height};
}

void DrawLegend(RgbaImage& image, const ColourRamp& ramp, double minZ, double maxZ, int right, int top,
                const LegendStyle& style, LabelFont* font) {
  const LegendLayout layout = LayOut(minZ, maxZ, style, font);
  if (layout.m_ticks.empty() || style.m_barHeight < 2 || style.m_barWidth < 1) return;
  const int left = right - layout.m_width;
  image.FillRect(left, top, right, top + layout.m_height, style.m_panelColour);

  const int barLeft = left + layout.m_padding;
  const int barRight = barLeft + style.m_barWidth;  // exclusive
  const int barTop = top + layout.m_padding;
  const int barBottom = barTop + style.m_barHeight - 1;  // inclusive
  // Each row takes the ramp's colour of the height at its centre.
  const double span = maxZ - minZ;
  for (int row = 0; row < style.m_barHeight; ++row) {
    const double z = maxZ - span * (row + 0.5) / style.m_barHeight;
    image.FillRect(barLeft, barTop + row, barRight, barTop + row + 1, ramp.Colour(z));
  }
  // A frame, so that the pale end of the ramp stands out from the panel.
  const std::uint32_t ink = style.m_textColour;
  image.FrameRect(barLeft, barTop, barRight, barBottom + 1, ink);

  const bool labels = font != nullptr && font->IsOpen();
  const int labelHeight = labels ? font->Ascent() : 0;
  int lastLabelled = barTop - 2 * labelHeight - 1;  // row of the last label drawn
  for (std::size_t i = 0; i < layout.m_ticks.size(); ++i) {
    const LegendTick& tick = layout.m_ticks[i];
    const bool end = i == 0 || i + 1 == layout.m_ticks.size();
    const double share = span > 0.0 ? (maxZ - tick.m_z) / span : (i == 0 ? 0.0 : 1.0);
    const int y = barTop + static_cast<int>(std::lround(share * (barBottom - barTop)));
    // A round height whose label would touch the one above or the lowest is left out, and so
    // is its tick.
    const int room = labelHeight + 4;
    if (!end && labels && (y - lastLabelled < room || barBottom - y < room)) continue;
    image.FillRect(barRight, y, barRight + style.m_tickLength, y + 1, ink);
    if (labels) {
      font->Draw(image, barRight + style.m_tickLength + layout.m_labelGap, y + labelHeight / 2, tick.m_text,
                 ink);
    }
    lastLabelled = y;
  }
}

}  // namespace varnelo
