#include "render/FaceLocator.h"

#include <gtest/gtest.h>

#include <functional>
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

// A locator is made for the mesh as it is: after any change, a rebuild with as many faces
// included, it says it is out of date.
TEST(FaceLocatorTest, KnowsWhetherTheMeshHasChanged) {
  struct Case {
    const char* name;
    std::function<void(Mesh25D&)> change;
  };
  const MeshData square{{{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}}, {{0, 1, 2}, {0, 2, 3}}};
  const Case cases[] = {
      {"rebuilt alike",
       [&](Mesh25D& mesh) {
         mesh.Clear();
         for (const Vector3& v : square.m_vertices) mesh.AddVertex(v.x, v.y, v.z + 5);
         for (const auto& f : square.m_faces)
           mesh.AddFace(mesh.m_vertices[f[0]], mesh.m_vertices[f[1]], mesh.m_vertices[f[2]]);
       }},
      {"swapped for another",
       [](Mesh25D& mesh) {
         Mesh25D other;
         mesh.Swap(other);
       }},
      {"a face added",
       [](Mesh25D& mesh) { mesh.AddFace(mesh.m_vertices[0], mesh.m_vertices[1], mesh.m_vertices[3]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto mesh = MakeMesh(square);
    const FaceLocator locator(*mesh);
    EXPECT_TRUE(locator.IsFor(*mesh));
    const auto twin = MakeMesh(square);
    EXPECT_FALSE(locator.IsFor(*twin)) << "another mesh";
    c.change(*mesh);
    EXPECT_FALSE(locator.IsFor(*mesh));
  }
}

}  // namespace
}  // namespace varnelo
