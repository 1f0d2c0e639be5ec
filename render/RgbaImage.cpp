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

}  // namespace varnelo
