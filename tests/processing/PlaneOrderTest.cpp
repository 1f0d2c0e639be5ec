#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "processing/PlaneOrder.h"

namespace varnelo {
namespace {

TEST(PlaneOrder, HilbertIndexVisitsEveryCellOnceInNeighbourSteps) {
  // On the 2^16 grid, the cells of the lower left 2 x 2 block come first, in the curve's
  // order, and the curve then walks the whole 16 x 16 corner before leaving it.
  EXPECT_EQ(HilbertIndex(0, 0, 16), 0u);
  EXPECT_EQ(HilbertIndex(1, 0, 16) + HilbertIndex(0, 1, 16), 4u);  // one of them is 1, the other 3
  EXPECT_EQ(HilbertIndex(1, 1, 16), 2u);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cellAt(256);
  std::set<std::uint32_t> seen;
  for (std::uint32_t x = 0; x < 16; ++x) {
    for (std::uint32_t y = 0; y < 16; ++y) {
      const std::uint32_t d = HilbertIndex(x, y, 16);
      ASSERT_LT(d, 256u) << x << "," << y;
      seen.insert(d);
      cellAt[d] = {x, y};
    }
  }
  EXPECT_EQ(seen.size(), 256u);
  for (std::size_t d = 1; d < cellAt.size(); ++d) {
    const int dx = static_cast<int>(cellAt[d].first) - static_cast<int>(cellAt[d - 1].first);
    const int dy = static_cast<int>(cellAt[d].second) - static_cast<int>(cellAt[d - 1].second);
    EXPECT_EQ(std::abs(dx) + std::abs(dy), 1) << "step " << d;
  }
  EXPECT_EQ(HilbertIndex(65535, 0, 16), 0xFFFFFFFFu);  // the far end of the whole curve
  EXPECT_EQ(HilbertIndex(3, 0, 2), 15u);
  EXPECT_EQ(HilbertIndex(1, 0, 1), 3u);
}

TEST(PlaneOrder, SortsAlongTheCurveWithOddValuesLastAndTiesInListOrder) {
  Mesh25D mesh;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Positions: 0 NaN, 1 far corner (10, 0), 2 origin, 3 origin again, 4 infinite, 5 (0, 10),
  // 6 below the box, clamped to the origin's cell.
  const double coords[][2] = {{nan, 1}, {10, 0}, {0, 0}, {0, 0}, {inf, 0}, {0, 10}, {-5, -5}};
  for (const auto& c : coords) mesh.AddVertex(c[0], c[1], 0);
  const std::vector<std::uint32_t> order = HilbertOrder(mesh.m_vertices, 0, 0, 10, 10);
  // The curve starts at the origin, passes (0, 10) and ends at (10, 0).
  const std::vector<std::uint32_t> expected = {2, 3, 6, 5, 1, 0, 4};
  EXPECT_EQ(order, expected);
}

TEST(PlaneOrder, FlatOrEmptyBoxesKeepTheListOrder) {
  Mesh25D mesh;
  for (int i = 0; i < 4; ++i) mesh.AddVertex(3, 3, i);
  const std::vector<std::uint32_t> expected = {0, 1, 2, 3};
  EXPECT_EQ(HilbertOrder(mesh.m_vertices, 3, 3, 3, 3), expected);
  EXPECT_TRUE(HilbertOrder({}, 0, 0, 1, 1).empty());
}

}  // namespace
}  // namespace varnelo
