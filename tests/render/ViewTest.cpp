/*
 * Exercises the mapping between world metres and image pixels, with a view built from its centre,
 * metres per pixel, width and height in pixels. Points go through WorldToPixel and back through
 * PixelToWorld, and the zoom and pan tests compare such a mapping before and after the view
 * changes in place. FitToExtents is judged the same way, by projecting the corners of the extents
 * and looking at where they land. Most cases sit at large coordinates, where rounding in a double
 * is coarsest compared with a pixel.
 */
#include "render/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace varnelo {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

constexpr double kUtmX = 512345.678;
// Doubles of this size are 2^-30, about 9.3e-10, apart. The tolerance of 1e-8 metres used below is
// therefore roughly ten steps, and it would be too tight for much larger coordinates.
constexpr double kUtmY = 5012345.678;

TEST(View, PixelCentresAndAxesAtSurveyCoordinates) {
  const View view{kUtmX, kUtmY, 0.5, 800, 600};
  const PixelPoint centre = view.WorldToPixel(kUtmX, kUtmY);
  EXPECT_DOUBLE_EQ(centre.x, 400.0);
  EXPECT_DOUBLE_EQ(centre.y, 300.0);
  // East is right, north is up, half a metre a pixel in both directions.
  const PixelPoint northEast = view.WorldToPixel(kUtmX + 1.0, kUtmY + 1.0);
  EXPECT_DOUBLE_EQ(northEast.x, 402.0);
  EXPECT_DOUBLE_EQ(northEast.y, 298.0);
  // Pixel (0, 0)'s centre is half a pixel in from the top-left corner.
  const WorldPoint firstCentre = view.PixelToWorld(0.5, 0.5);
  // The image centre is at pixel 400, so the first pixel's centre is 399.5 pixels or 199.75 m west
  // of it, and 149.75 m north.
  EXPECT_DOUBLE_EQ(firstCentre.x, kUtmX - 399.5 * 0.5);
  EXPECT_DOUBLE_EQ(firstCentre.y, kUtmY + 299.5 * 0.5);
}

TEST(View, WorldPixelRoundTripAtSurveyCoordinates) {
  struct Case {
    double metresPerPixel;
    double dx;  // offset of the point from the centre, metres
    double dy;
  };
  // The first case lands on pixel (923.4, 945.6). The last lands on (1200, -200), above the image:
  // points outside it must convert without clamping.
  const Case cases[] = {{0.001, 0.1234, -0.3456},
                        {0.01, 3.21, 2.5},
                        {1.0, -640.25, 480.125},
                        {8.3, 5000.0, -4999.0},
                        {250.0, 1.0e5, 2.0e5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metresPerPixel);
    const View view{kUtmX, kUtmY, c.metresPerPixel, 1600, 1200};
    const PixelPoint pixel = view.WorldToPixel(kUtmX + c.dx, kUtmY + c.dy);
    EXPECT_NEAR(pixel.x, 800.0 + c.dx / c.metresPerPixel, 1e-6);
    EXPECT_NEAR(pixel.y, 600.0 - c.dy / c.metresPerPixel, 1e-6);
    const WorldPoint back = view.PixelToWorld(pixel.x, pixel.y);
    EXPECT_NEAR(back.x, kUtmX + c.dx, 1e-8);
    EXPECT_NEAR(back.y, kUtmY + c.dy, 1e-8);
  }
}

TEST(View, ZoomAboutKeepsTheWorldPointUnderTheCursor) {
  struct Case {
    double px;
    double py;
    double factor;
  };
  // Two corner pixels, the exact centre, two inner points and a cursor outside the image. A factor
  // above 1 zooms in: 2.0 takes the scale from 2.0 to 1.0 metres per pixel.
  const Case cases[] = {{0.5, 0.5, 2.0},        {1599.5, 1199.5, 0.5},  {800.0, 600.0, 10.0},
                        {123.25, 987.75, 1.25}, {1000.0, 10.0, 1000.0}, {-50.0, 1300.0, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    View view{kUtmX, kUtmY, 2.0, 1600, 1200};
    const WorldPoint before = view.PixelToWorld(c.px, c.py);
    ASSERT_TRUE(view.ZoomAbout(c.px, c.py, c.factor));
    EXPECT_DOUBLE_EQ(view.m_metresPerPixel, 2.0 / c.factor);
    const WorldPoint after = view.PixelToWorld(c.px, c.py);
    EXPECT_NEAR(after.x, before.x, 1e-8);
    EXPECT_NEAR(after.y, before.y, 1e-8);
    // After the factor of 1000 a pixel is 0.002 m, so 1e-6 of a pixel is 2e-9 m, a tighter check
    // than the one in metres above.
    const PixelPoint pixel = view.WorldToPixel(before.x, before.y);
    EXPECT_NEAR(pixel.x, c.px, 1e-6);
    EXPECT_NEAR(pixel.y, c.py, 1e-6);
  }
}

TEST(View, ZoomRefusesFactorsThatAreNotPositiveAndFinite) {
  for (const double factor : {0.0, -2.0, kInfinity, kNan}) {
    View view{kUtmX, kUtmY, 2.0, 1600, 1200};
    EXPECT_FALSE(view.ZoomAbout(10.0, 20.0, factor)) << factor;
    // Exact comparisons: a refused zoom must not alter the view at all. NaN is in the list because
    // it fails every ordered comparison, so a test for factor <= 0 alone would let it through.
    EXPECT_EQ(view.m_centreX, kUtmX);
    EXPECT_EQ(view.m_centreY, kUtmY);
    EXPECT_EQ(view.m_metresPerPixel, 2.0);
  }
}

TEST(View, PanMovesThePictureWithTheDrag) {
  View view{kUtmX, kUtmY, 0.25, 640, 480};
  const WorldPoint grabbed = view.PixelToWorld(100.5, 200.5);
  view.PanByPixels(30.0, -12.0);
  const PixelPoint now = view.WorldToPixel(grabbed.x, grabbed.y);
  // The grabbed point follows the drag: 100.5 + 30 and 200.5 - 12. For that the centre goes 7.5 m
  // west and 3 m south.
  EXPECT_NEAR(now.x, 130.5, 1e-9);
  EXPECT_NEAR(now.y, 188.5, 1e-9);
  EXPECT_EQ(view.m_metresPerPixel, 0.25);
}

TEST(View, FitToExtentsShowsTheDataWholeAndAsLargeAsFits) {
  struct Case {
    double width;  // of the extents, metres
    double height;
    int margin;
  };
  // Wider than the image, taller than it, the same shape, and a thin strip each way.
  const Case cases[] = {
      {10000.0, 2000.0, 8}, {300.0, 900.0, 0}, {1600.0, 1200.0, 20}, {5000.0, 0.0, 4}, {0.0, 75.0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const double minX = kUtmX;
    const double minY = kUtmY;
    // The direction needing more metres per pixel sets the scale. In the first case 10000 m over
    // 1584 pixels needs about 6.31 and 2000 m over 1184 needs about 1.69, so the width limits.
    const View view = FitToExtents(minX, minY, minX + c.width, minY + c.height, 1600, 1200, c.margin);
    EXPECT_EQ(view.m_width, 1600);
    EXPECT_EQ(view.m_height, 1200);
    const PixelPoint low = view.WorldToPixel(minX, minY);
    const PixelPoint high = view.WorldToPixel(minX + c.width, minY + c.height);
    // Inside the margin on every side...
    EXPECT_GE(low.x, c.margin - 1e-6);
    EXPECT_LE(high.x, 1600 - c.margin + 1e-6);
    // Pixel y grows downwards, so the northern corner has the smaller y and is held against the
    // top margin.
    EXPECT_GE(high.y, c.margin - 1e-6);
    EXPECT_LE(low.y, 1200 - c.margin + 1e-6);
    // ...centred, and touching the margin in the direction that limits the scale.
    EXPECT_NEAR(low.x + high.x, 1600.0, 1e-6);
    EXPECT_NEAR(low.y + high.y, 1200.0, 1e-6);
    const double spanX = high.x - low.x;
    const double spanY = low.y - high.y;
    const bool widthLimits = spanX >= 1600 - 2 * c.margin - 1e-6;
    const bool heightLimits = spanY >= 1200 - 2 * c.margin - 1e-6;
    EXPECT_TRUE(widthLimits || heightLimits);
    // One scale for both directions.
    if (c.width > 0.0 && c.height > 0.0) {
      // The strips are left out, as a zero height would divide by zero here.
      EXPECT_NEAR(spanX / spanY, c.width / c.height, 1e-9);
    }
  }
}

TEST(View, FitToExtentsOfOnePointOrNothing) {
  const View point = FitToExtents(kUtmX, kUtmY, kUtmX, kUtmY, 100, 50, 5);
  EXPECT_EQ(point.m_centreX, kUtmX);
  EXPECT_EQ(point.m_centreY, kUtmY);
  // A single point has no size to derive a scale from, so one metre per pixel is expected.
  EXPECT_EQ(point.m_metresPerPixel, 1.0);
  // The extents of an empty mesh run from the largest double down to the lowest.
  const View empty = FitToExtents(1e308, 1e308, -1e308, -1e308, 100, 50, 5);
  EXPECT_EQ(empty.m_centreX, 0.0);
  EXPECT_EQ(empty.m_centreY, 0.0);
  EXPECT_EQ(empty.m_metresPerPixel, 1.0);
}

}  // namespace
}  // namespace varnelo
