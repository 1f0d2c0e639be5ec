/*
 * Checks how points become square marks in an image, and when there are too many of them to read.
 * Each drawing test fills an image with the background, draws through a view at survey coordinates
 * and then looks at the pixels. DrawPoints must return false and leave the image alone when its
 * size differs from the view's.
 */
#include "render/DrawPoints.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/render/RenderTestSupport.h"

namespace varnelo {
namespace {

using namespace test;

constexpr std::uint32_t kInk = PackRgba(0, 0, 200);

TEST(DrawPoints, SquaresAroundThePointsPixelCutAtTheBorder) {
  struct Case {
    double x;  // metres from the view's top-left corner, east and south
    double y;
    int size;
    int firstX;  // the square expected, cut to the image
    int firstY;
    int lastX;
    int lastY;
  };
  // An even size has its extra pixel to the right and below: size 4 on pixel (10, 8) covers 9 to
  // 12 and 7 to 10. Size 5 on (39, 29) would reach 41 and 31 but is cut at 39 and 29. Size 0 draws
  // as size 1.
  const Case cases[] = {
      {10.5, 8.5, 1, 10, 8, 10, 8}, {10.2, 8.9, 3, 9, 7, 11, 9},     {10.5, 8.5, 4, 9, 7, 12, 10},
      {0.2, 0.2, 3, 0, 0, 1, 1},    {39.9, 29.9, 5, 37, 27, 39, 29}, {10.5, 8.5, 0, 10, 8, 10, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " size " << c.size);
    // Centred so that the image's top-left corner falls on (kUtmX, kUtmY).
    const View view{kUtmX + 20.0, kUtmY - 15.0, 1.0, 40, 30};
    PointList points;
    points.push_back(std::make_unique<Point25D>(Point25D{kUtmX + c.x, kUtmY - c.y, 3.0}));
    RgbaImage image;
    image.Reset(40, 30, kBackground);
    ASSERT_TRUE(DrawPoints(points, view, kInk, c.size, image));
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool inSquare = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
        EXPECT_EQ(image.At(x, y), inSquare ? kInk : kBackground) << x << "," << y;
      }
    }
  }
}

TEST(DrawPoints, PointsOffTheImageDrawNothing) {
  const View view{kUtmX, kUtmY, 0.5, 40, 30};
  PointList points;
  // The view reaches 10 m sideways and 7.5 m up and down, so 11 m clears the border even for a
  // 3-pixel mark. The huge offsets give pixel positions that don't fit an int.
  for (const double dx : {-11.0, 11.0, 1e12, -1e300}) {
    points.push_back(std::make_unique<Point25D>(Point25D{kUtmX + dx, kUtmY, 0.0}));
    points.push_back(std::make_unique<Point25D>(Point25D{kUtmX, kUtmY + dx, 0.0}));
  }
  RgbaImage image;
  image.Reset(40, 30, kBackground);
  EXPECT_TRUE(DrawPoints(points, view, kInk, 3, image));
  EXPECT_EQ(test::CountNot(image, kBackground), 0);
  image.Reset(41, 30, kBackground);
  // This point lies mid-view and would draw, so a clean image shows that the refusal comes before
  // any drawing.
  points.push_back(std::make_unique<Point25D>(Point25D{kUtmX, kUtmY, 0.0}));
  EXPECT_FALSE(DrawPoints(points, view, kInk, 3, image));
  EXPECT_EQ(test::CountNot(image, kBackground), 0);
}

// A 40 x 30 image with marks of 3 pixels has room for 1200 / 144 = 8 legible points; points
// off the image do not count.
TEST(DrawPoints, CrowdedPointsAreNotLegible) {
  const View view{kUtmX, kUtmY, 1.0, 40, 30};
  struct Case {
    int inside;
    int outside;
    bool legible;
  };
  const Case cases[] = {{0, 0, true}, {8, 100, true}, {9, 0, false}, {9, 1000, false}};
  for (const Case& c : cases) {
    PointList points;
    // Nine points at most, from 19 m west to 13 m east of the centre, stay within the 20 m half
    // width; the others start 25 m east, beyond it.
    for (int i = 0; i < c.inside; ++i)
      points.push_back(std::make_unique<Point25D>(Point25D{kUtmX - 19.0 + 4.0 * i, kUtmY, 0.0}));
    for (int i = 0; i < c.outside; ++i)
      points.push_back(std::make_unique<Point25D>(Point25D{kUtmX + 25.0 + i, kUtmY, 0.0}));
    EXPECT_EQ(PointsAreLegible(points, view, 3), c.legible)
        << c.inside << " inside, " << c.outside << " outside";
  }
}

}  // namespace
}  // namespace varnelo
