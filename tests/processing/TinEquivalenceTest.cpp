/*
 * Builds the same points twice, once through CreateTin and once through the reference builder, and
 * demands identical output rather than output within a tolerance. Inputs supplies named point
 * sets, each with its grid settings; the test runs each under three seeds, handing the same seed,
 * extents and grid settings to both builds. Vertices come first, since the face lists are only
 * comparable once both sides hold the same vertices in the same order. Grid size and nodes follow,
 * and last a topology check that looks at the mesh alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "processing/Tin.h"
#include "tests/processing/TinTestSupport.h"
#include "tests/processing/reference/ReferenceTin.h"

namespace varnelo {
namespace {

using testing::InputVertex;

// Compares representations, not values: a NaN matches a NaN with the same bits, which == would
// refuse, while 0.0 and -0.0 differ, which == would let pass. A change in the order of
// floating-point operations that moves the last bit is therefore a failure.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Input {
  const char* name;
  std::vector<InputVertex> vertices;
  reference::GridRequest grid;
};

std::vector<Input> Inputs() {
  std::vector<Input> inputs;
  const double kNaN = std::numeric_limits<double>::quiet_NaN();

  inputs.push_back({"random points", testing::RandomPoints(1500, 3, 0, 0, 100), {}});
  reference::GridRequest survey;
  survey.resolution = 37.0;
  inputs.push_back({"survey offsets", testing::RandomPoints(1500, 4, 500000, 5000000, 1000), survey});

  // The requested rectangle reaches past the lattice on every side, so this case also compares
  // nodes that no face covers, together with inverted heights.
  reference::GridRequest wide;
  wide.lowerLeft = {-30, -30, 0};
  wide.upperRight = {60, 50, 0};
  wide.resolution = 3;
  wide.invertZ = true;
  inputs.push_back({"lattice, grid beyond the data", testing::Lattice(31, 17, 1.0, 0, 0), wide});

  reference::GridRequest square;
  square.substituteZeroZ = false;
  square.resolution = 0.7;
  inputs.push_back(
      {"square lattice at survey offsets", testing::Lattice(25, 25, 0.5, 500000, 5000000), square});

  // Rows of 5000 nodes: more than one piece of a row, each shared between two threads.
  reference::GridRequest longRows;
  // 100 / 0.02 gives 5000 steps along x, and 0.1 / 0.02 only 5 along y: long rows, but few of
  // them.
  longRows.lowerLeft = {0, 0, 0};
  longRows.upperRight = {100, 0.1, 0};
  longRows.resolution = 0.02;
  inputs.push_back({"long grid rows", testing::RandomPoints(1200, 7, 0, 0, 100), longRows});

  // Points exactly on grid lines far from the origin: sides chosen and points located by
  // exact tests, the hull covered by flips.
  reference::GridRequest contours;
  contours.resolution = 9.0;
  inputs.push_back(
      {"contour-like survey", testing::ContourLike(1200, 300, 8, 500000, 5000000, 400, 10), contours});
  inputs.push_back({"5 x 4 lattice at survey offsets", testing::Lattice(5, 4, 1.0, 500000, 5000000), {}});
  inputs.push_back({"a few points at survey offsets", testing::RandomPoints(9, 11, 500000, 5000000, 50), {}});

  std::vector<InputVertex> dup = testing::RandomPoints(400, 5, 0, 0, 10);
  // The range to append must come from a second vector, because growing dup may reallocate it and
  // invalidate iterators into itself.
  const std::vector<InputVertex> copy = dup;
  dup.insert(dup.end(), copy.begin(), copy.begin() + 150);
  const std::vector<InputVertex> lattice = testing::Lattice(8, 8, 1.25, 0, 0);
  dup.insert(dup.end(), lattice.begin(), lattice.end());
  dup.insert(dup.end(), lattice.begin(), lattice.end());
  inputs.push_back({"duplicates", dup, {}});

  // Rings of points on common circles and a regular polygon: many in-circle ties.
  std::vector<InputVertex> circles;
  // Radii run from 3 to 36 around (50, 50), with a point every 15 degrees.
  for (int ring = 1; ring <= 12; ++ring) {
    for (int k = 0; k < 24; ++k) {
      const double angle = k * (2 * 3.14159265358979323846 / 24);
      circles.push_back({50 + ring * 3 * std::cos(angle), 50 + ring * 3 * std::sin(angle), ring * 1.0});
    }
  }
  // Some of these repeat a ring point at another height: ring 5 at angle 0 gives (65, 50) with z
  // 5, and i = 13, j = 10 gives the same position with z 1.
  for (int i = 0; i < 20; ++i) {
    for (int j = 0; j < 20; ++j)
      circles.push_back({i * 5.0, j * 5.0, 1});  // squares: four corners per circle
  }
  inputs.push_back({"co-circular points", circles, {}});

  std::vector<InputVertex> odd = testing::RandomPoints(300, 6, 0, 0, 50);
  odd.push_back({kNaN, 5, 1});
  odd.push_back({5, std::numeric_limits<double>::infinity(), 1});
  // This point and the next are under 3e-9 apart in the plane, yet are distinct positions.
  odd.push_back({2e-9, 2e-9, 1});
  odd.push_back({0, 0, 1});
  inputs.push_back({"non-finite and near-corner points", odd, {}});
  return inputs;
}

// The product build and the plain reference build agree element by element.
TEST(TinEquivalence, SameListsAsTheReferenceBuild) {
  for (const Input& in : Inputs()) {
    for (std::uint32_t seed : {1u, 12345u, 987654321u}) {
      SCOPED_TRACE(::testing::Message() << in.name << " seed " << seed);
      Mesh25D mesh;
      testing::LoadVertices(mesh, in.vertices);
      // Taken before CreateTin receives the mesh, so the reference starts from the extents of the
      // loaded points.
      const double minX = mesh.m_minX, minY = mesh.m_minY, maxX = mesh.m_maxX, maxY = mesh.m_maxY;

      const reference::Result expected =
          reference::BuildTin(in.vertices, minX, minY, maxX, maxY, seed, in.grid);

      GridRequest request;
      request.createGrid = true;
      request.substituteZeroZ = in.grid.substituteZeroZ;
      request.invertZ = in.grid.invertZ;
      request.resolution = in.grid.resolution;
      request.zeroZSubstitute = in.grid.zeroZSubstitute;
      request.lowerLeft = in.grid.lowerLeft;
      request.upperRight = in.grid.upperRight;
      GridResults results;
      // Starting at -1 keeps a count that was never written from passing as a plausible zero.
      results.rows = -1;
      results.columns = -1;
      NullProgressReporter progress;
      CreateTin(mesh, request, results, progress, seed);
      const PointList& grid = results.points;
      const std::int32_t rows = results.rows, columns = results.columns;
      const Vector3 ll = results.lowerLeft, ur = results.upperRight;

      const std::vector<InputVertex> vertices = testing::VertexList(mesh);
      // The loop below indexes both lists by one counter, so a size mismatch has to stop the test
      // here.
      ASSERT_EQ(vertices.size(), expected.vertices.size());
      for (std::size_t i = 0; i < vertices.size(); ++i) {
        ASSERT_TRUE(SameBits(vertices[i].x, expected.vertices[i].x) &&
                    SameBits(vertices[i].y, expected.vertices[i].y) &&
                    SameBits(vertices[i].z, expected.vertices[i].z))
            << "vertex " << i;
      }
      EXPECT_EQ(testing::FaceCorners(mesh), expected.faces);
      // Two empty face lists would compare equal; this rules that out.
      EXPECT_GT(expected.faces.size(), 0u);

      EXPECT_EQ(rows, expected.rows);
      EXPECT_EQ(columns, expected.columns);
      EXPECT_EQ(ll.x, expected.lowerLeft.x);
      EXPECT_EQ(ur.y, expected.upperRight.y);
      ASSERT_EQ(grid.size(), expected.grid.size());
      EXPECT_GT(grid.size(), 0u);
      for (std::size_t i = 0; i < grid.size(); ++i) {
        ASSERT_TRUE(SameBits(grid[i]->x, expected.grid[i].x) && SameBits(grid[i]->y, expected.grid[i].y) &&
                    SameBits(grid[i]->z, expected.grid[i].z))
            << "grid node " << i << ": " << grid[i]->z << " vs " << expected.grid[i].z;
      }
      // Independent of the reference, so it can catch a fault both builds share. Flat faces are
      // allowed because some inputs repeat positions.
      EXPECT_EQ(testing::TopologyProblem(mesh, testing::Orientation::AllowFlat), "");
    }
  }
}

}  // namespace
}  // namespace varnelo
