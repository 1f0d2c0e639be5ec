#include "geometry/FacePlane.h"

#include <gtest/gtest.h>

#include "geometry/Vector3.h"

namespace varnelo {
namespace {

constexpr double kUtmX = 500000.0;
constexpr double kUtmY = 5000000.0;

// One face of three corners (plan offsets from the survey origin, heights as given).
struct OneFace {
  Mesh25D mesh;
  Face25D* face;
  OneFace(Vector3 a, Vector3 b, Vector3 c)
      : face(mesh.AddFace(mesh.AddVertex(kUtmX + a.x, kUtmY + a.y, a.z),
                          mesh.AddVertex(kUtmX + b.x, kUtmY + b.y, b.z),
                          mesh.AddVertex(kUtmX + c.x, kUtmY + c.y, c.z))) {}
  double At(double x, double y) const { return FaceHeightAt(*face, kUtmX + x, kUtmY + y); }
};

// The plane's height at survey coordinates: the corners' heights at the corners and linear
// in between, to well within the millimetre that readouts and grid files show.
TEST(FacePlaneTest, HeightIsLinearThroughTheCorners) {
  const OneFace slope({0, 0, 10}, {100, 0, 20}, {100, 100, 40});
  struct Case {
    double x;
    double y;
    double z;
  };
  for (const Case& c :
       {Case{0, 0, 10}, Case{100, 0, 20}, Case{100, 100, 40}, Case{70, 20, 21}, Case{50, 25, 20}}) {
    EXPECT_NEAR(slope.At(c.x, c.y), c.z, 1e-6) << c.x << " " << c.y;
  }
  const OneFace deep({0, 0, -1500}, {10, 0, -1490}, {0, 10, -1510});
  EXPECT_NEAR(deep.At(5, 2), -1497.0, 1e-6);
}

// Where the plane gives no height the grid writes 0: a face standing on its edge in plan,
// and heights below the line's start 20000 below zero.
TEST(FacePlaneTest, VerticalFacesAndDepthsBelowTheLineGiveZero) {
  const OneFace vertical({0, 0, 5}, {10, 0, 6}, {5, 0, 40});
  EXPECT_EQ(vertical.At(5, 0), 0.0);
  const OneFace tooDeep({0, 0, -30000}, {10, 0, -30000}, {0, 10, -30000});
  EXPECT_EQ(tooDeep.At(2, 2), 0.0);
}

}  // namespace
}  // namespace varnelo
