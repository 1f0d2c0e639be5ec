#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tiles/PointHull.h"

namespace varnelo::testing {
namespace {

double Area(const std::vector<PlanarPoint>& polygon) {
  double twice = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const PlanarPoint a = polygon[i];
    const PlanarPoint b = polygon[(i + 1) % polygon.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2.0;
}

TEST(PointHull, HullKeepsCornersOnlyAndPlacesPointsExactly) {
  // A square with points inside, on its sides and repeated.
  const std::vector<PlanarPoint> hull =
      ConvexHullOf({{2, 2}, {0, 0}, {4, 0}, {2, 0}, {4, 4}, {4, 2}, {0, 4}, {0, 0}, {1, 3}, {0, 2}});
  ASSERT_EQ(hull.size(), 4u);
  EXPECT_DOUBLE_EQ(Area(hull), 16.0);  // counter-clockwise

  struct Case {
    PlanarPoint p;
    int side;
  };
  const double justOver = std::nextafter(4.0, 5.0);
  const Case cases[] = {
      {{2, 2}, 1},
      {{4, 1}, 0},
      {{0, 0}, 0},
      {{2, 4}, 0},
      {{5, 1}, -1},
      {{-1, -1}, -1},
      {{justOver, 2}, -1},  // one step of doubles beyond the side
      {{std::nextafter(4.0, 0.0), 2}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HullSide(hull, c.p), c.side) << c.p.x << ", " << c.p.y;
  }

  // Points on one line span no area: there is no inside, and nothing is on an outline.
  const std::vector<PlanarPoint> line = ConvexHullOf({{0, 0}, {1, 1}, {3, 3}, {2, 2}});
  EXPECT_LT(line.size(), 3u);
  EXPECT_EQ(HullSide(line, {1, 1}), -1);
}

TEST(PointHull, ClipAndDistance) {
  const std::vector<PlanarPoint> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const std::vector<PlanarPoint> clipped = ClipToBox(square, 2, 1, 6, 3);
  EXPECT_DOUBLE_EQ(Area(clipped), 4.0);
  EXPECT_TRUE(ClipToBox(square, 5, 5, 6, 6).empty());
  // A triangle cut across its slanted side.
  EXPECT_DOUBLE_EQ(Area(ClipToBox({{0, 0}, {4, 0}, {0, 4}}, 0, 0, 4, 1)), 3.5);

  struct Case {
    std::vector<PlanarPoint> polygon;
    PlanarPoint p;
    double distance;
  };
  const Case cases[] = {
      {square, {1, 1}, 0.0},             // inside
      {square, {6, 2}, 2.0},             // beside a side
      {square, {7, 8}, 5.0},             // beyond a corner
      {{{0, 0}, {4, 0}}, {2, 3}, 3.0},   // a side alone
      {{{0, 0}, {4, 0}}, {-3, 4}, 5.0},  // past its end
      {{{1, 1}}, {4, 5}, 5.0},           // a point alone
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(DistanceToPolygon(c.polygon, c.p), c.distance) << c.p.x << ", " << c.p.y;
  }
}

}  // namespace
}  // namespace varnelo::testing
