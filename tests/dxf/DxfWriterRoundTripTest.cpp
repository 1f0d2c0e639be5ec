#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// Contours carry their subclass markers: our reader loads them as polylines at their level,
// in their layers, closed ones without a repeated first vertex.
TEST(DxfWriterRoundTrip, ContoursReadBackAsPolylines) {
  testing::ScratchFolder folder;
  const std::string path = folder / "contours.dxf";
  const std::vector<Vector3> open = {{500000.25, 5000000.5, 12.5}, {500001.0, 5000002.0, 12.5}};
  const std::vector<Vector3> ring = {
      {500010.0, 5000010.0, 15}, {500012.0, 5000010.0, 15}, {500011.0, 5000012.0, 15}};
  {
    DxfWriter writer(path);
    ASSERT_TRUE(writer.WriteContour(open, 12.5, false, "CONTOURS"));
    ASSERT_TRUE(writer.WriteContour(ring, 15.0, true, "CONTOURS_INDEX"));
    ASSERT_TRUE(writer.Finish());
  }
  DxfParser parser(path);
  ASSERT_TRUE(parser.IsOpen());
  PolylineList read;
  ASSERT_TRUE(parser.ReadPolylines(read));
  EXPECT_EQ(parser.m_errorText, "");
  ASSERT_EQ(read.size(), 2u);
  const std::vector<Vector3>* written[] = {&open, &ring};
  const char* layers[] = {"CONTOURS", "CONTOURS_INDEX"};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read[i]->m_layer, layers[i]);
    ASSERT_EQ(read[i]->m_vertices.size(), written[i]->size());
    for (std::size_t k = 0; k < written[i]->size(); ++k) {
      EXPECT_EQ(read[i]->m_vertices[k].x, (*written[i])[k].x);
      EXPECT_EQ(read[i]->m_vertices[k].y, (*written[i])[k].y);
      EXPECT_EQ(read[i]->m_vertices[k].z, (*written[i])[k].z);
    }
  }
}

}  // namespace
}  // namespace varnelo
