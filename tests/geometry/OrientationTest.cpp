#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "geometry/Orientation.h"

namespace varnelo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TurnCase {
  const char* name;
  double ax, ay, bx, by, cx, cy;
  int expected;
};

TEST(Orientation, SmallCases) {
  const TurnCase cases[] = {
      {"left turn", 0, 0, 1, 0, 0, 1, 1},
      {"right turn", 0, 0, 0, 1, 1, 0, -1},
      {"on the line between", 0, 0, 2, 2, 1, 1, 0},
      {"on the line beyond", 0, 0, 1, 1, 5, 5, 0},
      {"two points equal", 3, 4, 3, 4, 7, 1, 0},
      {"vertical line at survey offsets", 500010, 5000000, 500010, 5000100, 500010, 5000037.125, 0},
      {"one ulp left of a vertical line", 500010, 5000000, 500010, 5000100, std::nextafter(500010.0, 0.0),
       5000050, 1},
      {"one ulp right of a vertical line", 500010, 5000000, 500010, 5000100, std::nextafter(500010.0, 1e9),
       5000050, -1},
      {"NaN", 0, 0, 1, 0, kNaN, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Orientation(c.ax, c.ay, c.bx, c.by, c.cx, c.cy), c.expected);
    // Swapping two points turns the other way.
    EXPECT_EQ(Orientation(c.bx, c.by, c.ax, c.ay, c.cx, c.cy), -c.expected);
  }
}

// Doubles in [2^18, 2^23) are multiples of 2^-34: scaled by 2^34 they are integers below
// 2^57, and the determinant of their differences fits in 128 bits.
int ExactTurn(double ax, double ay, double bx, double by, double cx, double cy) {
  const auto big = [](double v) { return static_cast<__int128>(std::ldexp(v, 34)); };
  const __int128 det = (big(ax) - big(cx)) * (big(by) - big(cy)) - (big(ay) - big(cy)) * (big(bx) - big(cx));
  return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

int RoundedTurn(double ax, double ay, double bx, double by, double cx, double cy) {
  const double det = (ax - cx) * (by - cy) - (ay - cy) * (bx - cx);
  return det > 0 ? 1 : (det < 0 ? -1 : 0);
}

// Near-collinear triples far from the origin: c on the rounded line through a and b,
// moved by a few units in the last place, with a and b millions of metres apart so that
// the plain formula's rounding reaches the size of the determinant; and exactly collinear
// integer triples.
TEST(Orientation, NearCollinearTriplesFarFromTheOrigin) {
  std::mt19937_64 engine(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int roundedWrong = 0, collinear = 0;
  for (int i = 0; i < 20000; ++i) {
    const double ax = 300000 + 1000 * unit(engine), ay = 400000 + 1000 * unit(engine);
    const double bx = 5000000 + 1000000 * unit(engine), by = 5000000 + 1000000 * unit(engine);
    const double t = unit(engine);
    double cx = ax + t * (bx - ax), cy = ay + t * (by - ay);
    const int nudge = static_cast<int>(engine() % 7) - 3;
    for (int k = 0; k < std::abs(nudge); ++k) cy = std::nextafter(cy, nudge > 0 ? 1e9 : 0.0);
    if (i % 4 == 0) {  // exactly on the line
      const double p = static_cast<double>(engine() % 1000), q = static_cast<double>(engine() % 1000);
      const double j = static_cast<double>(engine() % 4000);
      const double x0 = std::floor(ax), y0 = std::floor(ay);
      cx = x0 + j * p, cy = y0 + j * q;
      const double bx2 = x0 + 4000 * p, by2 = y0 + 4000 * q;
      ASSERT_EQ(Orientation(x0, y0, bx2, by2, cx, cy), 0) << i;
      ASSERT_EQ(ExactTurn(x0, y0, bx2, by2, cx, cy), 0) << i;
      ++collinear;
      continue;
    }
    const int expected = ExactTurn(ax, ay, bx, by, cx, cy);
    ASSERT_EQ(Orientation(ax, ay, bx, by, cx, cy), expected) << i;
    ASSERT_EQ(Orientation(cx, cy, ax, ay, bx, by), expected) << i;
    roundedWrong += RoundedTurn(ax, ay, bx, by, cx, cy) != expected;
  }
  // The cases are hard ones: the plain formula gets some of them wrong.
  EXPECT_GT(roundedWrong, 100);
  EXPECT_GT(collinear, 0);
}

TEST(Orientation, SoundFaces) {
  const Vertex25D a{0, 0, 0}, b{4, 0, 0}, c{0, 3, 0}, onLine{2, 0, 0};
  EXPECT_TRUE(IsSoundFace(a, b, c));
  EXPECT_FALSE(IsSoundFace(a, c, b));                  // clockwise
  EXPECT_FALSE(IsSoundFace(a, onLine, b));             // flat with three distinct corners
  EXPECT_TRUE(IsSoundFace(a, Vertex25D{0, 0, 9}, b));  // flat: two corners share a position
  EXPECT_TRUE(IsSoundFace(a, a, a));
}

}  // namespace
}  // namespace varnelo
