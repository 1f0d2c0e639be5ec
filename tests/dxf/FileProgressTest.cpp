#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dxf/DxfParser.h"
#include "dxf/DxfWriter.h"
#include "dxf/FileProgress.h"
#include "tests/dxf/DxfTestFiles.h"

namespace varnelo {
namespace {

using namespace testdxf;

struct Recorder final : FileProgress {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  void Advance(std::uint64_t done, std::uint64_t total) override { calls.emplace_back(done, total); }
};

// Every report carries the total; positions rise strictly and the last is the total.
void ExpectRisingToTotal(const Recorder& r, std::uint64_t total) {
  ASSERT_FALSE(r.calls.empty());
  std::uint64_t last = 0;
  for (const auto& [done, reportedTotal] : r.calls) {
    EXPECT_EQ(reportedTotal, total);
    EXPECT_GT(done, last);
    last = done;
  }
  EXPECT_EQ(r.calls.back().first, total);
}

std::string Drawing() {
  std::string content;
  for (int i = 0; i < 40; ++i) {
    const std::string x = std::to_string(i) + ".25";
    content += Point(x.c_str(), "2.5", "-7");
    content += LwPolyline("CONTOURS", {{x.c_str(), "1"}, {"3", x.c_str()}}, "12.5");
  }
  content += Polyline2d("BREAK", "4", "0", {{"1", "2"}, {"3", "4"}});
  return Entities(content);
}

TEST(FileProgress, ReaderReportsEachPassUpToTheFileSize) {
  testing::ScratchFolder dir;
  const std::string text = Drawing();
  const std::string path = dir.Write("drawing.dxf", text);
  for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1000},
                                       text.size(), DxfParser::kDefaultBufferSize}) {
    SCOPED_TRACE(bufferSize);
    DxfParser parser(path, bufferSize);
    ASSERT_TRUE(parser.IsOpen());
    EXPECT_EQ(parser.FileSize(), text.size());
    Recorder points, polylines;
    PointList pointList;
    PolylineList polylineList;
    parser.SetProgress(&points);
    EXPECT_TRUE(parser.ReadPoints(pointList));
    parser.SetProgress(&polylines);
    EXPECT_TRUE(parser.ReadPolylines(polylineList));
    EXPECT_EQ(pointList.size(), 40u);
    EXPECT_EQ(polylineList.size(), 41u);
    // One report per read, each after new bytes: a pass starts again from the beginning of
    // the file, and a file that fits in the buffer is read in one go.
    if (bufferSize >= text.size()) {
      EXPECT_EQ(points.calls.size(), 1u);
      EXPECT_EQ(polylines.calls.size(), 1u);
    }
    ExpectRisingToTotal(points, text.size());
    ExpectRisingToTotal(polylines, text.size());
  }
}

TEST(FileProgress, ReaderStoppedByAnErrorEndsShortOfTheSize) {
  testing::ScratchFolder dir;
  std::string text = Entities(Point("1", "2", "x") + std::string(5000, ' ') + Point("1", "2", "3"));
  const std::string path = dir.Write("bad.dxf", text);
  DxfParser parser(path, 64);
  Recorder r;
  parser.SetProgress(&r);
  PointList points;
  EXPECT_FALSE(parser.ReadPoints(points));
  ASSERT_FALSE(r.calls.empty());
  EXPECT_LT(r.calls.back().first, text.size());
  const std::size_t reports = r.calls.size();
  parser.SetProgress(nullptr);
  PolylineList polylines;
  EXPECT_TRUE(parser.ReadPolylines(polylines));
  EXPECT_EQ(r.calls.size(), reports);  // no reports once the progress is taken away
}

TEST(FileProgress, PartsShowAsOneWhole) {
  Recorder whole;
  FileProgressPart first(whole, 0, 300);
  FileProgressPart second(whole, 100, 300);
  first.Advance(40, 100);
  first.Advance(100, 100);
  second.Advance(150, 200);
  second.Advance(250, 200);  // beyond its own total: held at the part's end
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {
      {40, 300}, {100, 300}, {250, 300}, {300, 300}};
  EXPECT_EQ(whole.calls, expected);
}

TEST(FileProgress, WriterReportsEveryBatchOfRecordsAndTheEnd) {
  testing::ScratchFolder dir;
  DxfWriter writer(dir.Path("out.dxf"));
  ASSERT_TRUE(writer.IsOpen());

  PointList points;
  for (int i = 0; i < 10000; ++i) points.push_back(std::make_unique<Point25D>(Point25D{1.0 * i, 2, 3}));
  Recorder pointReports;
  writer.SetProgress(&pointReports);
  ASSERT_TRUE(writer.WritePoints(points));
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expectedPoints = {
      {4096, 10000}, {8192, 10000}, {10000, 10000}};
  EXPECT_EQ(pointReports.calls, expectedPoints);

  // Polylines count their vertices; an empty one counts nothing.
  PolylineList polylines;
  for (const std::size_t n : {std::size_t{3000}, std::size_t{0}, std::size_t{5000}}) {
    auto polyline = std::make_unique<Polyline25D>();
    for (std::size_t i = 0; i < n; ++i) polyline->AppendVertex({1.0 * i, 0, 1});
    polylines.push_back(std::move(polyline));
  }
  Recorder polylineReports;
  writer.SetProgress(&polylineReports);
  ASSERT_TRUE(writer.WritePolylines(polylines));
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expectedPolylines = {{4096, 8000}, {8000, 8000}};
  EXPECT_EQ(polylineReports.calls, expectedPolylines);

  // Faces first, then the vertices, as one count.
  Mesh25D mesh;
  for (int i = 0; i < 3000; ++i) {
    Vertex25D* a = mesh.AddVertex(i, 0, 1);
    Vertex25D* b = mesh.AddVertex(i + 1, 0, 1);
    Vertex25D* c = mesh.AddVertex(i, 1, 1);
    mesh.AddFace(a, b, c);
  }
  Recorder meshReports;
  writer.SetProgress(&meshReports);
  ASSERT_TRUE(writer.WriteMesh(mesh));
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expectedMesh = {
      {4096, 12000}, {8192, 12000}, {12000, 12000}};
  EXPECT_EQ(meshReports.calls, expectedMesh);

  // Nothing to write, nothing to report.
  writer.SetProgress(&pointReports);
  ASSERT_TRUE(writer.WritePoints(PointList{}));
  EXPECT_EQ(pointReports.calls.size(), 3u);
  EXPECT_TRUE(writer.Finish());
}

}  // namespace
}  // namespace varnelo
