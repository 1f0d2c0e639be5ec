/*
 * Turns profiles of distance and height into a picture with axes, round ticks, curves and, when a
 * font is open, texts. The plot is built in stages that each need numbers from the one before:
 * extents of the data, frame in pixels, the two scales, then the drawing. Ticks and curves go
 * through the same two mappings from data to pixels, so they agree. Later drawing covers earlier
 * drawing: grid, axes, curves, texts. One rounding rule to 1, 2 or 5 times a power of ten serves
 * both the exaggeration and the tick steps.
 */
#include "render/ProfilePlot.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "render/Legend.h"
#include "render/LineRaster.h"

namespace varnelo {

namespace {

constexpr std::uint32_t kBackground = PackRgba(255, 255, 255);
constexpr std::uint32_t kInk = PackRgba(25, 25, 25);
constexpr std::uint32_t kGrid = PackRgba(225, 228, 232);
// Taken by index modulo the size, by the curves and the key alike, so a sixth series gets the
// first colour again and the key still matches.
constexpr std::array<std::uint32_t, 5> kSeriesColours = {PackRgba(20, 70, 170), PackRgba(200, 60, 30),
                                                         PackRgba(30, 140, 60), PackRgba(130, 50, 150),
                                                         PackRgba(200, 140, 0)};

// 1, 2 or 5 times a power of ten: the largest not above value (value > 0).
double RoundDown125(double value) {
  // Splits the value into a power of ten and a mantissa of about 1 up to 10: 37 gives 10 and 3.7,
  // so the factor is 2 and the result 20.
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  const double mantissa = value / power;
  const double factor = mantissa >= 5.0 ? 5.0 : (mantissa >= 2.0 ? 2.0 : 1.0);
  return factor * power;
}

// Round positions a 1, 2 or 5 step apart over [low, high], about `count` of them, with the
// decimals the step needs.
struct AxisTicks {
  double step = 1.0;
  // Digits after the point: 1 for a step of 0.2 or 0.5, 0 for a step of 1 or more.
  int decimals = 0;
  std::vector<double> positions;
};

// Rounding the ideal step down can give too many ticks, so the step is moved up once when the
// number passes one and a half times the count. The result has no positions when the range is
// empty, reversed or not finite.
AxisTicks TicksOver(double low, double high, int count) {
  AxisTicks ticks;
  const double span = high - low;
  // Written as a negation so that a NaN span is caught too.
  if (!(span > 0.0) || !std::isfinite(span)) return ticks;
  double step = RoundDown125(span / count);
  // Times 2.5 and rounded down leads to the next step of the series: 1 to 2, 2 to 5, 5 to 10. A
  // span of 950 with a count of 5 starts at 100, which makes 9.5 steps against a limit of 7.5, and
  // so ends at 200.
  if (span / step > 1.5 * count) step = RoundDown125(2.5 * step);
  ticks.step = step;
  ticks.decimals = std::clamp(-static_cast<int>(std::floor(std::log10(step))), 0, 6);
  // Starts at the first multiple not below low: 93 with a step of 20 gives k = 5, position 100.
  // Multiplying k rather than adding up steps keeps rounding errors from piling up, and the cap
  // ends the loop even where k is too large for adding 1 to change it.
  for (double k = std::ceil(low / step); k * step <= high && ticks.positions.size() < 64; k += 1.0)
    ticks.positions.push_back(k * step);
  return ticks;
}

// A line two pixels wide.
void ThickLine(RgbaImage& image, PixelPoint a, PixelPoint b, std::uint32_t colour) {
  DrawLine(image, a, b, colour, 0, image.m_height);
  // The second line is moved across the longer axis, to the right for a steep line and down for
  // the others; moved along it, the two would mostly cover the same pixels.
  const bool steep = std::fabs(b.y - a.y) > std::fabs(b.x - a.x);
  const PixelPoint step = steep ? PixelPoint{1.0, 0.0} : PixelPoint{0.0, 1.0};
  DrawLine(image, {a.x + step.x, a.y + step.y}, {b.x + step.x, b.y + step.y}, colour, 0, image.m_height);
}

}  // namespace

std::string ExaggerationText(double exaggeration) {
  char buffer[32];
  // Without a format or precision, to_chars writes the shortest text that reads back as the same
  // number, so 0.5 gives "0.5" with no trailing zeros.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, exaggeration);
  const std::string number = error == std::errc{} ? std::string(buffer, end) : "?";
  return "vertical exaggeration " + number + "x";
}

RgbaImage DrawProfilePlot(const std::vector<PlotSeries>& series, int width, int height, LabelFont* font,
                          ProfilePlotScale& scale) {
  RgbaImage image;
  image.Reset(width, height, kBackground);
  // Cleared first, so that the early return below leaves the exaggeration at 0, the sign that
  // nothing was plotted.
  scale = {};
  double maxDistance = 0.0;
  double minZ = 0.0;
  double maxZ = 0.0;
  bool any = false;
  for (const PlotSeries& s : series) {
    for (const auto& stretch : s.m_stretches) {
      for (const PlotPoint& p : stretch) {
        // One NaN or infinite value would spoil both scales. DrawLine drops segments with such an
        // end as well, so the curve shows a gap there.
        if (!std::isfinite(p.m_distance) || !std::isfinite(p.m_height)) continue;
        maxDistance = std::max(maxDistance, p.m_distance);
        // The first finite height replaces the starting 0; otherwise heights around 500 would get
        // an axis reaching down to 0. Distances do start at 0, where the line begins.
        minZ = any ? std::min(minZ, p.m_height) : p.m_height;
        maxZ = any ? std::max(maxZ, p.m_height) : p.m_height;
        any = true;
      }
    }
  }
  const bool labels = font != nullptr && font->IsOpen();
  const int line = labels ? font->LineHeight() : 0;
  const int ascent = labels ? font->Ascent() : 0;

  // The plot's frame: room on the left for the height numbers, below for the distances and
  // the axis's name, above for the height axis's name and the exaggeration.
  int numberWidth = 0;
  if (labels && any) {
    for (const double z : {minZ, maxZ})
      numberWidth = std::max(numberWidth, font->TextWidth(LegendNumberText(z, 2)));
  }
  const int left = 16 + numberWidth + 8;
  const int right = width - 16;
  const int top = 16 + 2 * line + 8;
  const int bottom = height - (16 + 2 * line + 8);
  // Too small a frame, or no finite point, gives the bare background rather than a scale worked
  // out from a zero or negative size.
  if (!any || right - left < 20 || bottom - top < 20) return image;

  // Horizontal scale to fill the width; vertical at the exaggeration that lets the heights
  // (with a little room) fill the height.
  const double distanceSpan = std::max(maxDistance, 1e-9);
  const double pixelsPerMetre = (right - left) / distanceSpan;
  const double zSpan = std::max(maxZ - minZ, 1e-9) * 1.1;
  // The exaggeration at which the heights, with a tenth added, exactly fill the frame. With 760
  // pixels for 1000 of distance and 400 pixels for heights 20 apart, it is 400 / (22 * 0.76),
  // about 23.9, which is rounded down to 20. Rounding up could push the curve out of the frame.
  const double fitting = (bottom - top) / (zSpan * pixelsPerMetre);
  scale.m_exaggeration = RoundDown125(fitting);
  const double pixelsPerHeight = pixelsPerMetre * scale.m_exaggeration;
  const double zMiddle = 0.5 * (minZ + maxZ);
  // The frame is centred on the middle height. It covers more than the data's range once the
  // exaggeration is rounded down, so the height ticks run over the frame's range and not the
  // data's.
  const double zBottom = zMiddle - 0.5 * (bottom - top) / pixelsPerHeight;
  const double zTop = zMiddle + 0.5 * (bottom - top) / pixelsPerHeight;
  const auto px = [&](double d) { return left + d * pixelsPerMetre; };
  // Rows count downward while heights grow upward, hence the subtraction from bottom.
  const auto py = [&](double z) { return bottom - (z - zBottom) * pixelsPerHeight; };

  // About one tick per 120 pixels across and one per 60 pixels up, with at least 2 asked for. When
  // every distance is 0 there are no distance ticks.
  const AxisTicks distanceTicks = TicksOver(0.0, maxDistance, std::max(2, (right - left) / 120));
  const AxisTicks heightTicks = TicksOver(zBottom, zTop, std::max(2, (bottom - top) / 60));
  for (const double d : distanceTicks.positions) {
    const int x = static_cast<int>(std::lround(px(d)));
    image.FillRect(x, top, x + 1, bottom, kGrid);
    image.FillRect(x, bottom, x + 1, bottom + 5, kInk);
    if (labels) {
      const std::string text = LegendNumberText(d, distanceTicks.decimals);
      font->Draw(image, x - font->TextWidth(text) / 2, bottom + 6 + ascent, text, kInk);
    }
  }
  for (const double z : heightTicks.positions) {
    const int y = static_cast<int>(std::lround(py(z)));
    image.FillRect(left, y, right, y + 1, kGrid);
    image.FillRect(left - 5, y, left, y + 1, kInk);
    if (labels) {
      const std::string text = LegendNumberText(z, heightTicks.decimals);
      font->Draw(image, left - 8 - font->TextWidth(text), y + ascent / 2, text, kInk);
    }
  }
  // The axes come after the grid because the grid line at distance 0 falls on the same column as
  // the left axis and would cover it.
  image.FillRect(left, top, left + 1, bottom + 1, kInk);
  image.FillRect(left, bottom, right, bottom + 1, kInk);

  for (std::size_t i = 0; i < series.size(); ++i) {
    const std::uint32_t colour = kSeriesColours[i % kSeriesColours.size()];
    for (const auto& stretch : series[i].m_stretches) {
      // Comparing k + 1 with the size keeps an empty stretch out of the loop; size() - 1 would
      // wrap around to a huge number.
      for (std::size_t k = 0; k + 1 < stretch.size(); ++k) {
        ThickLine(image, {px(stretch[k].m_distance), py(stretch[k].m_height)},
                  {px(stretch[k + 1].m_distance), py(stretch[k + 1].m_height)}, colour);
      }
      // A single point has no segment to draw, so it is marked by a square of 3 x 3 pixels.
      if (stretch.size() == 1) {
        const int x = static_cast<int>(px(stretch[0].m_distance));
        const int y = static_cast<int>(py(stretch[0].m_height));
        image.FillRect(x - 1, y - 1, x + 2, y + 2, colour);
      }
    }
  }

  if (labels) {
    font->Draw(image, left, 16 + ascent, "Height", kInk);
    const std::string stated = ExaggerationText(scale.m_exaggeration);
    font->Draw(image, right - font->TextWidth(stated), 16 + ascent, stated, kInk);
    const std::string axis = "Distance along the line";
    font->Draw(image, (left + right - font->TextWidth(axis)) / 2, bottom + 6 + line + 4 + ascent, axis, kInk);
    if (series.size() > 1) {
      // A key: "line 1", "line 2", ... in their colours, on the top line after the axis's name.
      int x = left + font->TextWidth("Height") + 24;
      // At most 12 entries, each moving x on by its 16 pixel colour bar, a gap, the name's width
      // and the space to the next; further series are drawn but not named.
      for (std::size_t i = 0; i < series.size() && i < 12; ++i) {
        const std::uint32_t colour = kSeriesColours[i % kSeriesColours.size()];
        const std::string name = "line " + std::to_string(i + 1);
        image.FillRect(x, 16 + ascent / 2 - 1, x + 16, 16 + ascent / 2 + 1, colour);
        font->Draw(image, x + 20, 16 + ascent, name, colour);
        x += 20 + font->TextWidth(name) + 16;
      }
    }
  }
  return image;
}

}  // namespace varnelo
