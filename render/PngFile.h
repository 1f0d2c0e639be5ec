#pragma once

#include <string>

#include "render/RgbaImage.h"

namespace varnelo {

enum class PngError { None, Open, Write, Encode };

// Writes the image as an 8-bit RGB PNG (the pictures are opaque: alpha is dropped). The
// target is replaced only when the whole file was written and closed (ReplacingFile), so a
// failure leaves no partial file and an existing one as it was. Open: the file could not be
// made; Write: writing it failed; Encode: the image could not be encoded (empty, or too large).
PngError WritePng(const std::string& path, const RgbaImage& image);

}  // namespace varnelo
