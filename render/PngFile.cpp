#include "render/PngFile.h"

#include <png.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/ReplacingFile.h"

namespace varnelo {
namespace {

// The image as rows of R, G, B bytes.
std::vector<unsigned char> RgbBytes(const RgbaImage& image) {
  std::vector<unsigned char> bytes;
  bytes.reserve(image.m_pixels.size() * 3);
  for (const std::uint32_t pixel : image.m_pixels) {
    bytes.push_back(static_cast<unsigned char>(RedOf(pixel)));
    bytes.push_back(static_cast<unsigned char>(GreenOf(pixel)));
    bytes.push_back(static_cast<unsigned char>(BlueOf(pixel)));
  }
  return bytes;
}

// libpng's simplified interface reports errors as a return value, without the longjmp of
// its full one, which would skip C++ destructors.
bool Encode(const RgbaImage& image, std::vector<unsigned char>& encoded) {
  if (image.m_width <= 0 || image.m_height <= 0) return false;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.m_width);
  png.height = static_cast<png_uint_32>(image.m_height);
  png.format = PNG_FORMAT_RGB;
  const std::vector<unsigned char> rgb = RgbBytes(image);
  // The bound the library gives for any image of this size: one pass, no second encoding
  // to learn the size first.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  encoded.resize(size);
  const int ok = png_image_write_to_memory(&png, encoded.data(), &size, 0, rgb.data(), 0, nullptr);
  png_image_free(&png);
  if (ok == 0) return false;
  encoded.resize(size);
  return true;
}

}  // namespace

PngError WritePng(const std::string& path, const RgbaImage& image) {
  std::vector<unsigned char> encoded;
  // Encoded before the file is opened: a failure leaves nothing behind.
  if (!Encode(image, encoded)) return PngError::Encode;
  ReplacingFile file;
  if (!file.Open(path)) return PngError::Open;
  const std::string_view bytes(reinterpret_cast<const char*>(encoded.data()), encoded.size());
  if (!file.Append(bytes) || !file.Commit()) return PngError::Write;
  return PngError::None;
}

}  // namespace varnelo
