#include "render/LineRaster.h"

#include <algorithm>
#include <cmath>

namespace varnelo {
namespace {

// Liang-Barsky: narrows [t0, t1] to where p * t <= q holds.
bool ClipAgainst(double p, double q, double& t0, double& t1) {
  if (p == 0.0) return q >= 0.0;
  const double t = q / p;
  if (p < 0.0) {
    if (t > t1) return false;
    t0 = std::max(t0, t);
  } else {
    if (t < t0) return false;
    t1 = std::min(t1, t);
  }
  return true;
}

}  // namespace

void DrawLine(RgbaImage& image, PixelPoint a, PixelPoint b, std::uint32_t colour, int rowBegin, int rowEnd) {
  rowBegin = std::max(rowBegin, 0);
  rowEnd = std::min(rowEnd, image.m_height);
  if (rowBegin >= rowEnd || image.m_width <= 0) return;
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  // Cut at the whole image, never at the band, so that every band walks the same steps.
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  double t0 = 0.0;
  double t1 = 1.0;
  if (!ClipAgainst(-dx, a.x, t0, t1) || !ClipAgainst(dx, image.m_width - a.x, t0, t1) ||
      !ClipAgainst(-dy, a.y, t0, t1) || !ClipAgainst(dy, image.m_height - a.y, t0, t1)) {
    return;
  }
  const double x0 = a.x + t0 * dx;
  const double y0 = a.y + t0 * dy;
  const double cx = (t1 - t0) * dx;
  const double cy = (t1 - t0) * dy;
  if (std::max(y0, y0 + cy) < rowBegin || std::min(y0, y0 + cy) >= rowEnd) return;
  // One step per pixel along the longer axis: no gaps, one pixel across.
  const int steps = static_cast<int>(std::ceil(std::max(std::fabs(cx), std::fabs(cy))));
  const double inverse = steps > 0 ? 1.0 / steps : 0.0;
  for (int k = 0; k <= steps; ++k) {
    const double t = k * inverse;
    const int y = std::min(static_cast<int>(std::floor(y0 + t * cy)), image.m_height - 1);
    if (y < rowBegin || y >= rowEnd) continue;
    const int x = std::clamp(static_cast<int>(std::floor(x0 + t * cx)), 0, image.m_width - 1);
    image.At(x, y) = colour;
  }
}

}  // namespace varnelo
