/*
 * Checks that ColourRamp turns a height into a packed colour through five evenly spaced stops
 * between a lowest and a highest height. Colours must match exactly at the stops and beyond the
 * ends, and to within one channel step between them.
 */
#include "render/ColourRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "render/RgbaImage.h"

namespace varnelo {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The ramp's five stops from lowest to highest, repeated here, so a change to the ramp's colours
// must be made in both places.
constexpr std::uint32_t kBlueGreen = PackRgba(40, 140, 150);
constexpr std::uint32_t kGreen = PackRgba(70, 165, 70);
constexpr std::uint32_t kYellow = PackRgba(235, 220, 100);
constexpr std::uint32_t kBrown = PackRgba(150, 100, 50);
constexpr std::uint32_t kWhite = PackRgba(255, 255, 255);

TEST(ColourRamp, StopsFallOnTheirHeights) {
  const ColourRamp ramp(100.0, 500.0);
  const struct {
    double z;
    std::uint32_t colour;
  } stops[] = {{100.0, kBlueGreen}, {200.0, kGreen}, {300.0, kYellow}, {400.0, kBrown}, {500.0, kWhite}};
  for (const auto& stop : stops) EXPECT_EQ(ramp.Colour(stop.z), stop.colour) << stop.z;
}

TEST(ColourRamp, HeightsOutsideTheRangeTakeTheEndColours) {
  const ColourRamp ramp(100.0, 500.0);
  // NaN compares false with both ends, yet must still give a colour: the lowest one.
  for (const double z : {99.999, 0.0, -1e300, -kInfinity, kNan}) EXPECT_EQ(ramp.Colour(z), kBlueGreen) << z;
  for (const double z : {500.001, 1e6, 1e300, kInfinity}) EXPECT_EQ(ramp.Colour(z), kWhite) << z;
}

TEST(ColourRamp, LinearBetweenStops) {
  const ColourRamp ramp(0.0, 4.0);
  // Channels are whole numbers, so a target such as 152.5 can't be met exactly.
  const auto near = [](std::uint32_t colour, double r, double g, double b) {
    return std::fabs(RedOf(colour) - r) <= 1.0 && std::fabs(GreenOf(colour) - g) <= 1.0 &&
           std::fabs(BlueOf(colour) - b) <= 1.0 && AlphaOf(colour) == 255;
  };
  EXPECT_TRUE(near(ramp.Colour(0.5), 55.0, 152.5, 110.0));       // halfway blue-green to green
  EXPECT_TRUE(near(ramp.Colour(2.25), 213.75, 190.0, 87.5));     // a quarter from yellow to brown
  EXPECT_TRUE(near(ramp.Colour(3.75), 228.75, 216.25, 203.75));  // three quarters brown to white
}

// With no width to divide by, even 1000, above both ends, takes the first colour and not the last.
TEST(ColourRamp, EmptyRangeGivesTheFirstColour) {
  const ColourRamp ramp(250.0, 250.0);
  for (const double z : {0.0, 250.0, 1000.0}) EXPECT_EQ(ramp.Colour(z), kBlueGreen) << z;
}

}  // namespace
}  // namespace varnelo
