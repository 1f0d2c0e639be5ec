#pragma once

namespace varnelo {

// Continuous pixel coordinates: x to the right, y down, pixel (i, j) covering
// [i, i + 1) x [j, j + 1), so its centre is at (i + 0.5, j + 0.5).
struct PixelPoint {
  double x;
  double y;
};

struct WorldPoint {
  double x;
  double y;
};

// What part of the world an image shows: north up, the same scale in X and Y, the centre
// of the image at the world point (m_centreX, m_centreY). Survey coordinates are large, so
// every conversion subtracts the centre before it scales: nearby points keep their full
// precision relative to each other.
struct View {
  double m_centreX = 0.0;
  double m_centreY = 0.0;
  double m_metresPerPixel = 1.0;
  int m_width = 0;
  int m_height = 0;

  PixelPoint WorldToPixel(double x, double y) const {
    const double scale = 1.0 / m_metresPerPixel;
    return {0.5 * m_width + (x - m_centreX) * scale, 0.5 * m_height - (y - m_centreY) * scale};
  }
  WorldPoint PixelToWorld(double px, double py) const {
    return {m_centreX + (px - 0.5 * m_width) * m_metresPerPixel,
            m_centreY - (py - 0.5 * m_height) * m_metresPerPixel};
  }

  // Scales by `factor` (above 1 zooms in) keeping the world point under pixel position
  // (px, py) where it is. False, and nothing changes, for a factor that is not positive
  // and finite.
  bool ZoomAbout(double px, double py, double factor);
  // Moves the picture by (dx, dy) pixels, as a drag of the mouse does.
  void PanByPixels(double dx, double dy);
};

// The view of a width x height image that shows the extents whole and as large as fits,
// with `margin` pixels kept free on every side. Empty or single-point extents give a
// scale of one metre per pixel about their centre (the origin when empty).
View FitToExtents(double minX, double minY, double maxX, double maxY, int width, int height, int margin);

}  // namespace varnelo
