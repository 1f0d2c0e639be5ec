/*
 * Finds a font file, opens it at one pixel size and measures or draws text glyph by glyph through
 * FreeType. Open must succeed before the other calls have any effect; each glyph load overwrites
 * the face's single slot, so its metrics and bitmap are used before the next load. FreeType's
 * lengths here are in 64ths of a pixel, hence the shifts by 6.
 */
#include "render/LabelFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace varnelo {
namespace {

constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",          "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",
    "/usr/local/share/fonts/DejaVuSans.ttf",
};

// A coverage of 0..255 mixes the colour into the pixel.
std::uint32_t Blend(std::uint32_t pixel, std::uint32_t colour, std::uint32_t coverage) {
  // Adding 127 rounds to nearest; coverage 0 gives exactly the old channel and 255 exactly the new
  // one.
  const auto mix = [coverage](std::uint32_t under, std::uint32_t over) {
    return (over * coverage + under * (255 - coverage) + 127) / 255;
  };
  return PackRgba(mix(RedOf(pixel), RedOf(colour)), mix(GreenOf(pixel), GreenOf(colour)),
                  mix(BlueOf(pixel), BlueOf(colour)), AlphaOf(pixel));
}

}  // namespace

std::string FindLabelFontFile() {
  for (const char* path : kFontFiles) {
    std::error_code error;
    // With the error code a path that cannot be examined does not throw, and the search goes on.
    if (std::filesystem::is_regular_file(path, error)) return path;
  }
  return {};
}

void LabelFont::CloseLibrary::operator()(FT_LibraryRec_* library) const {
  FT_Done_FreeType(library);
}

void LabelFont::CloseFace::operator()(FT_FaceRec_* face) const {
  FT_Done_Face(face);
}

LabelFont::LabelFont() = default;
LabelFont::~LabelFont() = default;

// The old face is dropped first, so a failed call leaves the font closed, while the library is
// kept for the next call.
bool LabelFont::Open(const std::string& path, int pixelHeight) {
  m_face.reset();
  if (!m_library) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    m_library.reset(library);
  }
  FT_Face face = nullptr;
  if (path.empty() || FT_New_Face(m_library.get(), path.c_str(), 0, &face) != 0) return false;
  // Owned from here on, so the early return below closes it; m_face takes it only once the size is
  // set and the digit has loaded.
  std::unique_ptr<FT_FaceRec_, CloseFace> opened(face);
  if (!FT_IS_SCALABLE(face) ||
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::max(pixelHeight, 1))) != 0 ||
      FT_Load_Char(face, '0', FT_LOAD_DEFAULT) != 0) {
    return false;
  }
  // Labels are numbers: the digits' height places them, not the accents' room above.
  m_ascent = static_cast<int>((face->glyph->metrics.horiBearingY + 63) >> 6);
  // Adding 63 rounds up to whole pixels: 544 / 64 = 8.5 becomes 9.
  m_lineHeight = static_cast<int>((face->size->metrics.height + 63) >> 6);
  m_face = std::move(opened);
  return true;
}

// Sums the advances in 64ths and rounds up once at the end. Each byte is one character code, so
// UTF-8 sequences are not decoded; a glyph that fails to load adds nothing, as in Draw.
int LabelFont::TextWidth(std::string_view text) {
  if (!m_face) return 0;
  long width = 0;
  for (const char c : text) {
    if (FT_Load_Char(m_face.get(), static_cast<unsigned char>(c), FT_LOAD_DEFAULT) != 0) continue;
    width += m_face->glyph->advance.x;
  }
  return static_cast<int>((width + 63) >> 6);
}

void LabelFont::Draw(RgbaImage& image, int x, int baseline, std::string_view text, std::uint32_t colour) {
  if (!m_face) return;
  long pen = static_cast<long>(x) << 6;
  for (const char c : text) {
    if (FT_Load_Char(m_face.get(), static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = m_face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      const int left = static_cast<int>(pen >> 6) + slot->bitmap_left;
      const int top = baseline - slot->bitmap_top;
      for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
        const int y = top + row;
        if (y < 0 || y >= image.m_height) continue;
        // Rows are pitch bytes apart, which may be more than the width.
        const unsigned char* coverage = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
          const int px = left + column;
          if (px < 0 || px >= image.m_width || coverage[column] == 0) continue;
          image.At(px, y) = Blend(image.At(px, y), colour, coverage[column]);
        }
      }
    }
    // The pen keeps its fraction between glyphs, and moves on even when the bitmap was not drawn.
    pen += slot->advance.x;
  }
}

}  // namespace varnelo
