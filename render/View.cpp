/*
 * Changes a view through its centre and scale alone; pixel Y runs down and world Y up, hence the
 * opposite signs in the Y lines.
 */
#include "render/View.h"

#include <algorithm>
#include <cmath>

namespace varnelo {

bool View::ZoomAbout(double px, double py, double factor) {
  if (!(factor > 0.0) || !std::isfinite(factor)) return false;
  // Taken before the scale changes; the lines below solve PixelToWorld for the centre. With width
  // 100, centre 0, scale 1, px 100 and factor 2, the fixed x is 50 and the new centre 50 - 50 *
  // 0.5 = 25.
  const WorldPoint fixed = PixelToWorld(px, py);
  m_metresPerPixel /= factor;
  m_centreX = fixed.x - (px - 0.5 * m_width) * m_metresPerPixel;
  m_centreY = fixed.y + (py - 0.5 * m_height) * m_metresPerPixel;
  return true;
}

void View::PanByPixels(double dx, double dy) {
  m_centreX -= dx * m_metresPerPixel;
  m_centreY += dy * m_metresPerPixel;
}

View FitToExtents(double minX, double minY, double maxX, double maxY, int width, int height, int margin) {
  View view;
  view.m_width = std::max(width, 0);
  view.m_height = std::max(height, 0);
  // Negated so that NaN extents also end here.
  if (!(minX <= maxX) || !(minY <= maxY)) return view;
  view.m_centreX = minX + 0.5 * (maxX - minX);
  view.m_centreY = minY + 0.5 * (maxY - minY);
  const int usableWidth = std::max(view.m_width - 2 * std::max(margin, 0), 1);
  const int usableHeight = std::max(view.m_height - 2 * std::max(margin, 0), 1);
  // The larger scale fits both directions: 1000 x 100 m on 200 x 100 usable pixels gives max(5, 1)
  // = 5.
  const double scale = std::max((maxX - minX) / usableWidth, (maxY - minY) / usableHeight);
  if (scale > 0.0 && std::isfinite(scale)) view.m_metresPerPixel = scale;
  return view;
}

}  // namespace varnelo
