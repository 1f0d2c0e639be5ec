/*
 * Checks by table when two grid corners are close enough in X and Y for IsAllPoints to return
 * true.
 */
#include <gtest/gtest.h>

#include "processing/GridCorners.h"

namespace varnelo {
namespace {

// Both axes must agree. At X 500000 a gap of 0.004 is 8e-9 of the value and passes, while 0.01 is
// 2e-8 and fails; around zero 1e-15 passes and 1e-13 fails.
TEST(GridCorners, AllPointsWhenCornersNearlyEqual) {
  const struct {
    const char* name;
    Vector3 lowerLeft, upperRight;
    bool allPoints;
  } rows[] = {
      {"DefaultZeros", {0, 0, 0}, {0, 0, 0}, true},
      {"EqualExtents", {500000.5, 5000000.5, 0}, {500000.5, 5000000.5, 0}, true},
      {"WithinRelativeTolerance", {500000, 5000000, 0}, {500000.004, 5000000.04, 0}, true},
      {"BeyondRelativeTolerance", {500000, 5000000, 0}, {500000.01, 5000000, 0}, false},
      {"OnlyXEqual", {10, 10, 0}, {10, 20, 0}, false},
      {"OnlyYEqual", {10, 10, 0}, {20, 10, 0}, false},
      {"TinyNearZero", {0, 0, 0}, {1e-15, -1e-15, 0}, true},
      {"SmallButNotTiny", {0, 0, 0}, {1e-13, 0, 0}, false},
      {"ZIgnored", {1, 1, 0}, {1, 1, 99}, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(IsAllPoints(r.lowerLeft, r.upperRight), r.allPoints);
  }
}

}  // namespace
}  // namespace varnelo
