#include "render/FaceLocator.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/render/RenderTestSupport.h"

namespace varnelo {
namespace {

using namespace test;

// Every face that holds the point, found by trying them all.
std::vector<const Face25D*> HoldingFaces(const Mesh25D& mesh, double x, double y) {
  std::vector<const Face25D*> holding;
  for (const Face25D* face : mesh.m_faces) {
    if (face->ClassifyPoint(x, y) != PointClass::Outside) holding.push_back(face);
  }
  return holding;
}

struct LocatorCase {
  const char* name;
  int columns;
  int rows;
  double side;
};

// Random points over and around the mesh, at survey coordinates: the locator finds a face
// holding each point inside and nothing outside, also when the cursor jumps about.
TEST(FaceLocatorTest, FindsAHoldingFaceInsideAndNothingOutside) {
  const LocatorCase cases[] = {
      {"one square", 1, 1, 10.0},
      {"wide strip", 40, 2, 5.0},
      {"lattice", 30, 30, 2.0},
      {"centimetre faces", 20, 20, 0.01},
  };
  for (const LocatorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mesh = MakeMesh(JitteredGrid(c.columns, c.rows, 0.0, 0.0, c.side, 7), kUtmX, kUtmY);
    FaceLocator locator(*mesh);
    std::mt19937 engine(11);
    const double width = c.columns * c.side;
    const double height = c.rows * c.side;
    std::uniform_real_distribution<double> x(-0.2 * width, 1.2 * width);
    std::uniform_real_distribution<double> y(-0.2 * height, 1.2 * height);
    int inside = 0;
    for (int i = 0; i < 2000; ++i) {
      const double px = kUtmX + x(engine);
      const double py = kUtmY + y(engine);
      const std::vector<const Face25D*> holding = HoldingFaces(*mesh, px, py);
      const Face25D* found = locator.Locate(px, py);
      if (holding.empty()) {
        EXPECT_EQ(found, nullptr) << px << " " << py;
      } else {
        ++inside;
        EXPECT_NE(std::find(holding.begin(), holding.end(), found), holding.end()) << px << " " << py;
      }
    }
    EXPECT_GT(inside, 500) << "the cases reach inside the mesh";
  }
}

TEST(FaceLocatorTest, EmptyMeshHoldsNothing) {
  Mesh25D mesh;
  FaceLocator locator(mesh);
  EXPECT_EQ(locator.Locate(0.0, 0.0), nullptr);
}

// The plane's height: the corners' heights at the corners, linear in between, far from the
// origin too; a face without area takes its first corner's height.
TEST(FaceLocatorTest, PlaneHeightIsLinearThroughTheCorners) {
  const auto mesh = MakeMesh(
      {{{0, 0, 10}, {100, 0, 20}, {100, 100, 40}, {0, 0, 5}, {5, 5, 6}, {10, 10, 7}}, {{0, 1, 2}, {3, 4, 5}}},
      kUtmX, kUtmY);
  const Face25D& face = *mesh->m_faces[0];
  struct Case {
    double x;
    double y;
    double z;
  };
  for (const Case& c :
       {Case{0, 0, 10}, Case{100, 0, 20}, Case{100, 100, 40}, Case{70, 20, 21}, Case{50, 25, 20}}) {
    EXPECT_NEAR(PlaneHeightAt(face, kUtmX + c.x, kUtmY + c.y), c.z, 1e-9) << c.x << " " << c.y;
  }
  EXPECT_EQ(PlaneHeightAt(*mesh->m_faces[1], kUtmX + 3, kUtmY + 3), 5.0);
}

}  // namespace
}  // namespace varnelo
