/*
 * Fills the elevation colour table once, at construction, so that a later look-up only has to turn
 * a height into an index. Each entry is blended between the two stops around its position.
 */
#include "render/ColourRamp.h"

#include <cmath>

#include "render/RgbaImage.h"

namespace varnelo {
namespace {

struct RampStop {
  double m_position;  // 0 at the lowest height, 1 at the highest
  double m_red;
  double m_green;
  double m_blue;
};

constexpr std::array<RampStop, 5> kStops{{
    {0.00, 40.0, 140.0, 150.0},   // blue-green
    {0.25, 70.0, 165.0, 70.0},    // green
    {0.50, 235.0, 220.0, 100.0},  // yellow
    {0.75, 150.0, 100.0, 50.0},   // brown
    {1.00, 255.0, 255.0, 255.0},  // white
}};

std::uint32_t ColourAt(double t) {
  std::size_t upper = 1;
  while (upper + 1 < kStops.size() && t > kStops[upper].m_position) ++upper;
  // A position exactly on a stop ends the interval below it: 0.25 gives f = 1, plain green. At
  // 0.3, f is 0.2 and red is 70 + 165 * 0.2 = 103.
  const RampStop& a = kStops[upper - 1];
  const RampStop& b = kStops[upper];
  const double f = (t - a.m_position) / (b.m_position - a.m_position);
  const auto mix = [f](double from, double to) {
    return static_cast<std::uint32_t>(std::lround(from + (to - from) * f));
  };
  return PackRgba(mix(a.m_red, b.m_red), mix(a.m_green, b.m_green), mix(a.m_blue, b.m_blue));
}

}  // namespace

ColourRamp::ColourRamp(double minZ, double maxZ) : m_minZ(minZ), m_scale(0.0) {
  const double range = maxZ - minZ;
  // A reversed or non-finite range also keeps the scale at 0, which sends every height to entry 0.
  if (range > 0.0 && std::isfinite(range)) m_scale = kSteps / range;
  for (int i = 0; i <= kSteps; ++i) m_table[static_cast<std::size_t>(i)] = ColourAt(double(i) / kSteps);
}

}  // namespace varnelo
