#pragma once

// Reads a PNG file back with libpng, for the tests of the pictures written.

#include <png.h>

#include <bit>
#include <string>

#include "render/RgbaImage.h"

namespace varnelo::testing {

// The file's pixels as RGBA, whatever its colour type; false when libpng cannot read it.
inline bool ReadPngFile(const std::string& path, RgbaImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  // The image's words hold R, G, B, A from the lowest byte up.
  png.format = std::endian::native == std::endian::little ? PNG_FORMAT_RGBA : PNG_FORMAT_ABGR;
  image.Reset(static_cast<int>(png.width), static_cast<int>(png.height), 0);
  const int ok = png_image_finish_read(&png, nullptr, image.m_pixels.data(), 0, nullptr);
  png_image_free(&png);
  return ok != 0;
}

}  // namespace varnelo::testing
