#pragma once

#include <cstdint>
#include <vector>

namespace varnelo {

// One pixel as a 32-bit word: red in the lowest byte, then green, blue, alpha. On a
// little-endian machine the words' bytes are R, G, B, A in memory, as an RGBA8 file wants.
constexpr std::uint32_t PackRgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a = 255) {
  return (r & 0xFFu) | (g & 0xFFu) << 8 | (b & 0xFFu) << 16 | (a & 0xFFu) << 24;
}
constexpr std::uint32_t RedOf(std::uint32_t pixel) {
  return pixel & 0xFFu;
}
constexpr std::uint32_t GreenOf(std::uint32_t pixel) {
  return pixel >> 8 & 0xFFu;
}
constexpr std::uint32_t BlueOf(std::uint32_t pixel) {
  return pixel >> 16 & 0xFFu;
}
constexpr std::uint32_t AlphaOf(std::uint32_t pixel) {
  return pixel >> 24;
}

// An image of RGBA8 pixels, rows from the top, each row left to right.
struct RgbaImage {
  int m_width = 0;
  int m_height = 0;
  std::vector<std::uint32_t> m_pixels;

  // Sizes the image (negative sizes count as 0) and sets every pixel to `fill`.
  void Reset(int width, int height, std::uint32_t fill);
  void Fill(std::uint32_t colour);
  // The pixels from (x0, y0) up to but not including (x1, y1), clipped to the image.
  void FillRect(int x0, int y0, int x1, int y1, std::uint32_t colour);
  // A frame one pixel wide just outside the rectangle from (x0, y0) up to (x1, y1).
  void FrameRect(int x0, int y0, int x1, int y1, std::uint32_t colour);

  std::uint32_t At(int x, int y) const { return m_pixels[Offset(x, y)]; }
  std::uint32_t& At(int x, int y) { return m_pixels[Offset(x, y)]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  std::uint32_t* Row(int y) { return m_pixels.data() + Offset(0, y); }

 private:
  std::size_t Offset(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
  }
};

}  // namespace varnelo
