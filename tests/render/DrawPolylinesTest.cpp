/*
 * Checks which pixels DrawPolylines and DrawLine set, down to the single pixel. Most tests pass
 * vertices through DrawLines, which draws them on a fresh image with PixelView, and compare the
 * list from InkedPixels with the pixels expected. Because PixelView puts pixel centres on whole
 * metres, a vertex at (kUtmX + i, kUtmY - j) means pixel (i, j). The DrawLine test works in pixel
 * coordinates instead and compares whole images.
 */
#include "render/DrawPolylines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "render/LineRaster.h"
#include "tests/render/RenderTestSupport.h"

namespace varnelo {
namespace {

using namespace test;

constexpr std::uint32_t kInk = PackRgba(200, 10, 10);

// A 40 x 30 view at one metre a pixel whose pixel centres lie on whole metres: pixel
// (i, j)'s centre is (kUtmX + i, kUtmY - j).
View PixelView() {
  // The half metres put the view's left edge at kUtmX + 19.5 - 20 = kUtmX - 0.5 and its top edge
  // at kUtmY + 0.5, so pixel (0, 0) is centred on (kUtmX, kUtmY).
  return View{kUtmX + 19.5, kUtmY - 14.5, 1.0, 40, 30};
}

// Leaves m_closed at its default; tests that list exact pixels rely on that meaning open.
PolylineList Polylines(const std::vector<std::vector<Vector3>>& lines) {
  PolylineList list;
  for (const auto& vertices : lines)
    list.push_back(std::make_unique<Polyline25D>(Polyline25D{vertices, "L"}));
  return list;
}

RgbaImage DrawLines(const std::vector<std::vector<Vector3>>& lines) {
  RgbaImage image;
  image.Reset(40, 30, kBackground);
  EXPECT_TRUE(DrawPolylines(Polylines(lines), PixelView(), kInk, image));
  return image;
}

// Lists the pixels row by row from the top, left to right within a row. Expected lists must follow
// the same order, since the vectors are compared element by element.
std::vector<std::pair<int, int>> InkedPixels(const RgbaImage& image) {
  std::vector<std::pair<int, int>> inked;
  for (int y = 0; y < image.m_height; ++y) {
    for (int x = 0; x < image.m_width; ++x) {
      if (image.At(x, y) == kInk) inked.emplace_back(x, y);
    }
  }
  return inked;
}

TEST(DrawPolylines, StraightRunsSetExactlyTheirPixels) {
  const RgbaImage image =
      DrawLines({{{kUtmX + 3, kUtmY - 5, 0}, {kUtmX + 12, kUtmY - 5, 0}, {kUtmX + 12, kUtmY - 9, 0}}});
  std::vector<std::pair<int, int>> expected;
  for (int x = 3; x <= 12; ++x) expected.emplace_back(x, 5);
  // Starts at 6 because the corner (12, 5) is already in the row above, and a pixel is listed once
  // however many sides meet there.
  for (int y = 6; y <= 9; ++y) expected.emplace_back(12, y);
  // Sorts by row and then column, the order of InkedPixels.
  std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
    return std::pair{a.second, a.first} < std::pair{b.second, b.first};
  });
  EXPECT_EQ(InkedPixels(image), expected);
}

// A closed polyline lists each vertex once; its last vertex joins its first. Here a
// rectangle whose left side, from (3, 9) up to (3, 5), is that closing side; a closed
// polyline of two vertices has no side to add.
TEST(DrawPolylines, AClosedPolylineAlsoDrawsItsClosingSide) {
  const std::vector<Vector3> rectangle{{kUtmX + 3, kUtmY - 5, 0},
                                       {kUtmX + 12, kUtmY - 5, 0},
                                       {kUtmX + 12, kUtmY - 9, 0},
                                       {kUtmX + 3, kUtmY - 9, 0}};
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    PolylineList lines = Polylines({rectangle, {{kUtmX + 20, kUtmY - 20, 0}, {kUtmX + 30, kUtmY - 20, 0}}});
    for (const auto& line : lines) line->m_closed = closed;
    RgbaImage image;
    image.Reset(40, 30, kBackground);
    ASSERT_TRUE(DrawPolylines(lines, PixelView(), kInk, image));
    // Scanning rows first builds the list in the order of InkedPixels, so it needs no sorting.
    std::vector<std::pair<int, int>> expected;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool topOrBottom = (y == 5 || y == 9) && x >= 3 && x <= 12;
        // The corner rows 5 and 9 belong to the top and bottom sides, so this side and the left
        // one leave them out.
        const bool right = x == 12 && y > 5 && y < 9;
        const bool left = x == 3 && y > 5 && y < 9;
        const bool twoVertices = y == 20 && x >= 20 && x <= 30;
        if (topOrBottom || right || (closed && left) || twoVertices) expected.emplace_back(x, y);
      }
    }
    EXPECT_EQ(InkedPixels(image), expected);
  }
}

TEST(DrawPolylines, SlopedLinesAreOnePixelWideWithoutGaps) {
  struct Case {
    double x0, y0, x1, y1;  // pixel indices of the ends
  };
  // A flat slope, one running leftwards, a steep one running upwards and an exact diagonal, so
  // that either axis can be the longer one.
  const Case cases[] = {{2, 3, 30, 11}, {35, 2, 5, 27}, {10, 28, 13, 1}, {4, 4, 24, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1);
    const auto inked =
        InkedPixels(DrawLines({{{kUtmX + c.x0, kUtmY - c.y0, 0}, {kUtmX + c.x1, kUtmY - c.y1, 0}}}));
    // For (2, 3) to (30, 11) the longer axis is x with 28 steps, which makes 29 pixels.
    const int steps = static_cast<int>(std::max(std::fabs(c.x1 - c.x0), std::fabs(c.y1 - c.y0)));
    EXPECT_EQ(static_cast<int>(inked.size()), steps + 1);  // one pixel per step along the longer axis
    // Both ends are set, and every pixel touches another (8-connected).
    EXPECT_NE(std::find(inked.begin(), inked.end(), std::pair{int(c.x0), int(c.y0)}), inked.end());
    EXPECT_NE(std::find(inked.begin(), inked.end(), std::pair{int(c.x1), int(c.y1)}), inked.end());
    for (const auto& p : inked) {
      const bool touches = std::any_of(inked.begin(), inked.end(), [&](const auto& q) {
        // Without q != p each pixel would count as its own neighbour and the check could not fail.
        return q != p && std::abs(q.first - p.first) <= 1 && std::abs(q.second - p.second) <= 1;
      });
      EXPECT_TRUE(touches) << p.first << "," << p.second;
    }
  }
}

TEST(DrawPolylines, LinesAreCutAtTheBorder) {
  // A row crossing the whole image from far outside, a line wholly outside, and one that
  // passes a corner outside.
  const auto inked = InkedPixels(DrawLines({{{kUtmX - 1e6, kUtmY - 7, 0}, {kUtmX + 1e6, kUtmY - 7, 0}},
                                            {{kUtmX - 50, kUtmY + 10, 0}, {kUtmX + 90, kUtmY + 10, 0}},
                                            {{kUtmX - 10, kUtmY - 5, 0}, {kUtmX + 5, kUtmY + 10, 0}}}));
  // Only the crossing row is left. The third line has column + row = -5 throughout, so it never
  // enters the image although its bounding box overlaps the top-left corner.
  ASSERT_EQ(inked.size(), 40u);
  for (int x = 0; x < 40; ++x) EXPECT_EQ(inked[static_cast<std::size_t>(x)], (std::pair{x, 7}));
}

TEST(DrawPolylines, OneVertexIsOnePixelAndEmptyPolylinesNothing) {
  // The empty polyline has no first vertex to read and must be passed over without failing.
  const auto inked = InkedPixels(DrawLines({{{kUtmX + 6, kUtmY - 8, 0}}, {}}));
  EXPECT_EQ(inked, (std::vector<std::pair<int, int>>{{6, 8}}));
}

// DrawLine takes a first row and an end row, the end not included, and sets pixels only in that
// band. Bands drawn in separate calls must therefore give the same pixels as one call over the
// whole height, or a seam would show between them.
TEST(DrawLine, BandsDrawnApartJoinUpExactly) {
  const struct {
    PixelPoint a;
    // The ends include points outside the image, and the last line is almost flat: it passes y =
    // 15 at x = 20.5, so the split at 15 falls just where it changes row.
    PixelPoint b;
  } cases[] = {{{0.3, 0.7}, {39.9, 29.2}},
               {{-20.0, 40.0}, {60.0, -5.0}},
               {{17.25, -3.0}, {18.75, 33.0}},
               {{5.5, 14.9}, {35.5, 15.1}}};
  for (const auto& c : cases) {
    RgbaImage whole;
    whole.Reset(40, 30, kBackground);
    DrawLine(whole, c.a, c.b, kInk, 0, 30);
    // Guards against comparing two empty images.
    EXPECT_GT(test::CountNot(whole, kBackground), 10);
    // Splits 1 and 29 leave a band of a single row at the top or the bottom.
    for (const int split : {1, 13, 15, 29}) {
      RgbaImage bands;
      bands.Reset(40, 30, kBackground);
      DrawLine(bands, c.a, c.b, kInk, split, 30);
      // The lower band alone must hold as many pixels as the whole drawing has from the split row
      // down; a pixel set above the split would raise the count.
      EXPECT_EQ(test::CountNot(bands, kBackground), [&] {
        int below = 0;
        for (int y = split; y < 30; ++y) {
          for (int x = 0; x < 40; ++x) below += whole.At(x, y) != kBackground ? 1 : 0;
        }
        return below;
      }());
      DrawLine(bands, c.a, c.b, kInk, 0, split);
      EXPECT_EQ(bands.m_pixels, whole.m_pixels) << split;
    }
  }
}

TEST(DrawPolylines, RefusesAnImageOfAnotherSize) {
  RgbaImage image;
  image.Reset(40, 31, kBackground);
  // If accepted, this line would lie inside the image, so the untouched background shows that
  // nothing was drawn before the refusal.
  EXPECT_FALSE(DrawPolylines(Polylines({{{kUtmX + 1, kUtmY - 1, 0}, {kUtmX + 9, kUtmY - 1, 0}}}), PixelView(),
                             kInk, image));
  EXPECT_EQ(test::CountNot(image, kBackground), 0);
}

// With a colour per polyline each line takes its own, and a colour of 0 leaves it out; the
// pixels are those of the one-colour drawing.
TEST(DrawPolylines, ColourPerPolylineChoosesAndLeavesOut) {
  // The lines lie in row 3, rows 10 to 20 and row 25, so they share no pixel and drawing order
  // can't affect the colours checked below.
  PolylineList lines = Polylines({{{kUtmX + 2, kUtmY - 3, 0}, {kUtmX + 30, kUtmY - 3, 0}},
                                  {{kUtmX + 2, kUtmY - 10, 0}, {kUtmX + 30, kUtmY - 20, 0}},
                                  {{kUtmX + 5, kUtmY - 25, 0}, {kUtmX + 9, kUtmY - 25, 0}}});
  lines[1]->m_layer = "ORIGINAL";
  lines[2]->m_layer = "HIDDEN";
  constexpr std::uint32_t kDim = PackRgba(120, 120, 200);
  RgbaImage image;
  image.Reset(40, 30, kBackground);
  EXPECT_TRUE(DrawPolylines(
      lines, PixelView(),
      [&](const Polyline25D& p) {
        return p.m_layer == "ORIGINAL" ? kDim : p.m_layer == "HIDDEN" ? 0u : kInk;
      },
      image));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]->m_layer);
    // Drawing the line alone in kInk tells which pixels are its own; the same pixels are then
    // looked up in the coloured image, where those of the left-out line must still be background.
    const RgbaImage single = DrawLines({lines[i]->m_vertices});
    const std::uint32_t expected = i == 0 ? kInk : i == 1 ? kDim : kBackground;
    for (const auto& [x, y] : InkedPixels(single)) EXPECT_EQ(image.At(x, y), expected) << x << " " << y;
  }
  // The overload with a colour per polyline must also refuse a size mismatch, here a view 41
  // pixels wide for an image of 40.
  EXPECT_FALSE(DrawPolylines(
      lines, View{kUtmX, kUtmY, 1.0, 41, 30}, [](const Polyline25D&) { return kInk; }, image))
      << "an image of another size";
}

}  // namespace
}  // namespace varnelo
