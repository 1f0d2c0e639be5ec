#include <gtest/gtest.h>

#include <memory>

#include "workspace/CreateAction.h"

namespace varnelo {
namespace {

void AddPoint(Workspace& ws, double x, double y, double z) {
  ws.m_points.push_back(std::make_unique<Point25D>(Point25D{x, y, z}));
}

TEST(CreateAction, InputLoaded) {
  Workspace ws;
  EXPECT_FALSE(IsInputLoaded(ws));
  ws.m_polylines.push_back(std::make_unique<Polyline25D>());
  EXPECT_TRUE(IsInputLoaded(ws));  // an empty polyline is loaded data too
  Workspace points;
  AddPoint(points, 1, 1, 1);
  EXPECT_TRUE(IsInputLoaded(points));
}

}  // namespace
}  // namespace varnelo
