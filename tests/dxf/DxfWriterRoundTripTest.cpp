#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dxf/DxfParser.h"
#include "dxf/DxfWriter.h"
#include "tests/common/OutputFileSupport.h"

namespace varnelo {
namespace {

// The writer leaves out subclass markers, and the reader keys on them: reading our own
// output back finds nothing, without any error.
TEST(DxfWriterRoundTrip, TheReaderFindsNothingInOurOutput) {
  testing::ScratchFolder folder;
  const std::string path = folder / "out.dxf";
  PointList points;
  points.push_back(std::make_unique<Point25D>(Point25D{1, 2, 3}));
  PolylineList polylines;
  polylines.push_back(std::make_unique<Polyline25D>());
  polylines.back()->m_vertices = {{0, 0, 1}, {5, 0, 1}, {5, 5, 1}};
  Mesh25D mesh;
  mesh.AddFace(mesh.AddVertex(0, 0, 1), mesh.AddVertex(10, 0, 2), mesh.AddVertex(0, 10, 3));
  {
    DxfWriter writer(path);
    ASSERT_TRUE(writer.WritePoints(points));
    ASSERT_TRUE(writer.WritePolylines(polylines));
    ASSERT_TRUE(writer.WriteMesh(mesh));
    ASSERT_TRUE(writer.Finish());
  }

  DxfParser parser(path);
  ASSERT_TRUE(parser.IsOpen());
  PointList readPoints;
  PolylineList readPolylines;
  EXPECT_TRUE(parser.ReadPoints(readPoints));
  EXPECT_TRUE(parser.ReadPolylines(readPolylines));
  EXPECT_TRUE(readPoints.empty());
  EXPECT_TRUE(readPolylines.empty());
  EXPECT_EQ(parser.m_errorText, "");
  // The entities are there all the same, in plain sight of a token search.
  DxfParser scanner(path);
  EXPECT_TRUE(scanner.FindToken("TROKUTI"));
}

}  // namespace
}  // namespace varnelo
