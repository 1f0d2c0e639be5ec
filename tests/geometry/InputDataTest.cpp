/*
 * Checks the sum of vertex counts over a polyline list and the clearing of point and polyline
 * lists, a point list that is already empty included. MakePolyline supplies polylines of a chosen
 * length and layer.
 */
#include <gtest/gtest.h>

#include <memory>

#include "geometry/InputData.h"

namespace varnelo {
namespace {

std::unique_ptr<Polyline25D> MakePolyline(int vertices, const char* layer = "") {
  auto p = std::make_unique<Polyline25D>();
  for (int i = 0; i < vertices; ++i) p->AppendVertex({double(i), 0.0, 1.0});
  p->m_layer = layer;
  return p;
}

TEST(InputData, CountsPolylinePoints) {
  PolylineList polylines;
  EXPECT_EQ(PointsInPolylines(polylines), 0u);
  polylines.push_back(MakePolyline(3));
  polylines.push_back(MakePolyline(0));
  polylines.push_back(MakePolyline(5));
  // The polyline without vertices adds nothing: 3 + 0 + 5 = 8.
  EXPECT_EQ(PointsInPolylines(polylines), 8u);
}

// An object the clearing left undestroyed shows as a leak in the sanitizer build, whose
// leak check fails the run.
TEST(InputData, ClearEmptiesTheListsAndDestroysTheirObjects) {
  PointList points;
  ClearPoints(points);
  EXPECT_TRUE(points.empty());

  for (int i = 0; i < 4; ++i) points.push_back(std::make_unique<Point25D>(Point25D{double(i), 0, 0}));
  ClearPoints(points);
  EXPECT_TRUE(points.empty());

  PolylineList polylines;
  polylines.push_back(MakePolyline(2, "A"));
  // A name this long lives on the heap, so a polyline dropped without its destructor leaks the
  // string too.
  polylines.push_back(MakePolyline(40, "a layer name too long for the short string buffer"));
  ClearPolylines(polylines);
  EXPECT_TRUE(polylines.empty());
}

}  // namespace
}  // namespace varnelo
