#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "render/RgbaImage.h"

// FreeType's handles, declared here so that its headers stay inside LabelFont.cpp.
struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace varnelo {

// Where the labels' font is looked for, in order: DejaVu Sans as Debian and most other
// systems install it.
std::string FindLabelFontFile();

// A font at one pixel size for short labels (numbers), drawn anti-aliased over an image.
// Not for use by two threads at once: drawing loads each glyph into the font's one slot.
class LabelFont {
 public:
  LabelFont();
  ~LabelFont();
  LabelFont(const LabelFont&) = delete;
  LabelFont& operator=(const LabelFont&) = delete;

  // False, and the font stays closed, when the file cannot be read as a scalable font.
  bool Open(const std::string& path, int pixelHeight);
  bool IsOpen() const { return m_face != nullptr; }

  // Pixels from the baseline up to the top of the tallest digit, and the advance of a line.
  int Ascent() const { return m_ascent; }
  int LineHeight() const { return m_lineHeight; }
  // The advance of the whole text in pixels; 0 when closed.
  int TextWidth(std::string_view text);
  // Draws the text with its baseline at row `baseline`, starting at column x, blended over
  // what the image holds and cut at its border. Nothing when closed.
  void Draw(RgbaImage& image, int x, int baseline, std::string_view text, std::uint32_t colour);

 private:
  struct CloseLibrary {
    void operator()(FT_LibraryRec_* library) const;
  };
  struct CloseFace {
    void operator()(FT_FaceRec_* face) const;
  };

  // The face is declared after the library: it must go first.
  std::unique_ptr<FT_LibraryRec_, CloseLibrary> m_library;
  std::unique_ptr<FT_FaceRec_, CloseFace> m_face;
  int m_ascent = 0;
  int m_lineHeight = 0;
};

}  // namespace varnelo
