#include "render/HillShade.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/RgbaImage.h"

namespace varnelo {
namespace {

constexpr double kX = 500000.0;
constexpr double kY = 5000000.0;

// A face at survey coordinates whose plane rises by `rise` metres per metre toward
// (dx, dy).
double LambertOfSlope(double dx, double dy, double rise) {
  const auto z = [&](double x, double y) { return 50.0 + rise * (x * dx + y * dy); };
  return LambertFactor(Vector3{kX, kY, z(0, 0)}, Vector3{kX + 10, kY, z(10, 0)},
                       Vector3{kX, kY + 10, z(0, 10)});
}

TEST(HillShade, FacesTowardTheLightAreBrighter) {
  const double s = std::sqrt(0.5);
  const double flat = LambertOfSlope(0, 0, 0);
  EXPECT_NEAR(flat, std::sqrt(0.5), 1e-12);  // the sun 45 degrees up
  // Rising to the south-east turns the face toward the north-west light, fully at 45 degrees.
  EXPECT_NEAR(LambertOfSlope(s, -s, 1.0), 1.0, 1e-12);
  EXPECT_GT(LambertOfSlope(s, -s, 0.3), flat);
  EXPECT_LT(LambertOfSlope(-s, s, 0.3), flat);
  EXPECT_EQ(LambertOfSlope(-s, s, 2.0), 0.0);  // turned away entirely
  // Across the light the face keeps less than when flat.
  EXPECT_LT(LambertOfSlope(s, s, 1.0), flat);
}

TEST(HillShade, CornerOrderDoesNotMatter) {
  const Vector3 a{kX, kY, 10.0};
  const Vector3 b{kX + 3.0, kY + 1.0, 12.0};
  const Vector3 c{kX + 1.0, kY + 4.0, 7.0};
  EXPECT_DOUBLE_EQ(LambertFactor(a, b, c), LambertFactor(a, c, b));
  EXPECT_EQ(LambertFactor(a, a, c), 0.0);  // no area
}

TEST(HillShade, BrightnessAndLevels) {
  EXPECT_DOUBLE_EQ(ShadeOfLambert(0.0), 0.35);
  EXPECT_DOUBLE_EQ(ShadeOfLambert(1.0), 1.0);
  EXPECT_EQ(ShadeLevel(1.0), 256u);
  EXPECT_EQ(ShadeLevel(0.5), 128u);
  const std::uint32_t colour = PackRgba(200, 101, 3, 77);
  EXPECT_EQ(ApplyShade(colour, 256), colour);
  EXPECT_EQ(ApplyShade(colour, 128), PackRgba(100, 50, 1, 77));
  EXPECT_EQ(ApplyShade(PackRgba(255, 255, 255), 90), PackRgba(89, 89, 89));
}

}  // namespace
}  // namespace varnelo
