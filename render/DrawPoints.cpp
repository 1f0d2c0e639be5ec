/*
 * Marks points on an image as filled squares, and separately judges whether a view shows too many
 * of them to be worth marking. The drawing does not consult that judgement, so a caller that wants
 * it must ask first.
 */
#include "render/DrawPoints.h"

#include <algorithm>
#include <cmath>

namespace varnelo {

bool DrawPoints(const PointList& points, const View& view, std::uint32_t colour, int size, RgbaImage& image) {
  if (image.m_width != view.m_width || image.m_height != view.m_height) return false;
  size = std::max(size, 1);
  // Pixel positions beyond this are off the image whatever the size; holding them there
  // keeps the conversion to int defined.
  const double limit = 2.0 * (image.m_width + image.m_height + size);
  for (const auto& point : points) {
    const PixelPoint p = view.WorldToPixel(point->x, point->y);
    // Written as a negated comparison so that a NaN position is skipped too.
    if (!(std::fabs(p.x) < limit) || !(std::fabs(p.y) < limit)) continue;
    // An odd size is centred on the pixel; size 4 reaches one pixel to the left and two to the
    // right.
    const int x0 = static_cast<int>(std::floor(p.x)) - (size - 1) / 2;
    const int y0 = static_cast<int>(std::floor(p.y)) - (size - 1) / 2;
    const int xFirst = std::max(x0, 0);
    const int xLast = std::min(x0 + size, image.m_width);
    for (int y = std::max(y0, 0); y < std::min(y0 + size, image.m_height); ++y) {
      std::uint32_t* row = image.Row(y);
      // For a mark wholly off the left or right, the end is raised to the start, leaving an empty
      // range.
      std::fill(row + std::max(xFirst, 0), row + std::max(xLast, xFirst), colour);
    }
  }
  return true;
}

bool PointsAreLegible(const PointList& points, const View& view, int size) {
  const double spacing = 4.0 * std::max(size, 1);
  const double room = static_cast<double>(view.m_width) * static_cast<double>(view.m_height);
  // An 800 x 600 view with marks of size 3 allows 480000 / 144 = 3333 points.
  const auto most = static_cast<std::size_t>(room / (spacing * spacing));
  const WorldPoint topLeft = view.PixelToWorld(0.0, 0.0);
  const WorldPoint bottomRight = view.PixelToWorld(view.m_width, view.m_height);
  std::size_t shown = 0;
  for (const auto& p : points) {
    if (p->x < topLeft.x || p->x > bottomRight.x || p->y < bottomRight.y || p->y > topLeft.y) continue;
    if (++shown > most) return false;
  }
  return true;
}

}  // namespace varnelo
