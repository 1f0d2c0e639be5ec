/*
 * Sizes and paints the pixel buffer. Reset sets the dimensions and the buffer together, which
 * keeps m_pixels at width times height words, as Row and At rely on. The clipping is done in one
 * place, the rectangle fill, and frames are built from it.
 */
#include "render/RgbaImage.h"

#include <algorithm>

namespace varnelo {

void RgbaImage::Reset(int width, int height, std::uint32_t fill) {
  m_width = std::max(width, 0);
  m_height = std::max(height, 0);
  m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), fill);
}

void RgbaImage::Fill(std::uint32_t colour) {
  std::fill(m_pixels.begin(), m_pixels.end(), colour);
}

void RgbaImage::FillRect(int x0, int y0, int x1, int y1, std::uint32_t colour) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, m_width);
  y1 = std::min(y1, m_height);
  // Rows need no such check, as their loop does not run when y0 >= y1, but std::fill must not get
  // a reversed range.
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) std::fill(Row(y) + x0, Row(y) + x1, colour);
}

// The top and bottom strips take in the corners, so the side strips cover only the rows between.
void RgbaImage::FrameRect(int x0, int y0, int x1, int y1, std::uint32_t colour) {
  FillRect(x0 - 1, y0 - 1, x1 + 1, y0, colour);
  FillRect(x0 - 1, y1, x1 + 1, y1 + 1, colour);
  FillRect(x0 - 1, y0, x0, y1, colour);
  FillRect(x1, y0, x1 + 1, y1, colour);
}

}  // namespace varnelo
