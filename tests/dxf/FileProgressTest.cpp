#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dxf/DxfParser.h"
#include "dxf/DxfWriter.h"
#include "support/FileProgress.h"
#include "tests/common/ProgressRecorder.h"
#include "tests/dxf/DxfTestFiles.h"

namespace varnelo {
namespace {

using namespace testdxf;

using testing::BarPosition;
using testing::BarPositions;
using testing::RecordedJob;
using testing::Reports;

// A pass read in buffers of bufferSize bytes reports after each one the bytes read so far of
// the file's size, rising to the size.
std::vector<int> PassPositions(std::size_t size, std::size_t bufferSize) {
  std::vector<int> positions;
  for (std::size_t read = bufferSize; read < size + bufferSize; read += bufferSize)
    positions.push_back(BarPosition(std::min(read, size), size));
  return positions;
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
    RecordedJob points, polylines;
    PointList pointList;
    PolylineList polylineList;
    parser.SetProgress(points.Whole());
    EXPECT_TRUE(parser.ReadPoints(pointList));
    parser.SetProgress(polylines.Whole());
    EXPECT_TRUE(parser.ReadPolylines(polylineList));
    EXPECT_EQ(pointList.size(), 40u);
    EXPECT_EQ(polylineList.size(), 41u);
    // A pass starts again from the beginning of the file and reports after each read, with
    // new bytes each time; a file that fits in the buffer is read in one go.
    if (bufferSize >= text.size()) {
      EXPECT_EQ(points.bar.positions, PassPositions(text.size(), bufferSize));
      EXPECT_EQ(polylines.bar.positions, PassPositions(text.size(), bufferSize));
    }
    for (const RecordedJob* pass : {&points, &polylines}) {
      ASSERT_FALSE(pass->bar.positions.empty());
      EXPECT_TRUE(std::is_sorted(pass->bar.positions.begin(), pass->bar.positions.end()));
      EXPECT_EQ(pass->bar.positions.back(), FileProgress::kSteps);
      EXPECT_TRUE(pass->StartedOnce());
    }
  }
}

TEST(FileProgress, ReaderStoppedByAnErrorEndsShortOfTheSize) {
  testing::ScratchFolder dir;
  std::string text = Entities(Point("1", "2", "x") + std::string(5000, ' ') + Point("1", "2", "3"));
  const std::string path = dir.Write("bad.dxf", text);
  DxfParser parser(path, 64);
  RecordedJob r;
  parser.SetProgress(r.Whole());
  PointList points;
  EXPECT_FALSE(parser.ReadPoints(points));
  ASSERT_FALSE(r.bar.positions.empty());
  EXPECT_LT(r.bar.positions.back(), FileProgress::kSteps);  // short of the size
  const std::size_t reports = r.bar.positions.size();
  parser.SetProgress({});
  PolylineList polylines;
  EXPECT_TRUE(parser.ReadPolylines(polylines));
  EXPECT_EQ(r.bar.positions.size(), reports);  // no reports once the progress is taken away
}

TEST(FileProgress, PartsShowAsOneWhole) {
  RecordedJob whole;
  const FileProgress::Part first{whole.get(), 0, 300};
  const FileProgress::Part second{whole.get(), 100, 300};
  first.Advance(40, 100);
  first.Advance(100, 100);
  second.Advance(150, 200);
  second.Advance(250, 200);  // beyond its own total: held at the part's end
  EXPECT_EQ(whole.bar.positions, BarPositions({{40, 300}, {100, 300}, {250, 300}, {300, 300}}));
  EXPECT_TRUE(whole.StartedOnce());
  FileProgress::Part{}.Advance(1, 2);  // no job: nothing
}

// The bar starts, with the status text and its range, at the first report only; a job below
// its minimum total draws nothing.
TEST(FileProgress, StartsAtTheFirstReportOfAJobLargeEnough) {
  testing::BarRecorder bar;
  {
    FileProgress small(bar, "Saving...", 1000);
    small.Advance(500, 999);
    small.Advance(999, 999);
  }
  EXPECT_TRUE(bar.statuses.empty() && bar.ranges.empty() && bar.positions.empty());
  FileProgress large(bar, "Saving...", 1000);
  EXPECT_TRUE(bar.statuses.empty());  // nothing before the first report
  large.Advance(250, 1000);
  large.Advance(1000, 1000);
  EXPECT_EQ(bar.statuses, std::vector<std::string>{"Saving..."});
  EXPECT_EQ(bar.ranges, (std::vector<std::pair<int, int>>{{0, FileProgress::kSteps}}));
  EXPECT_EQ(bar.positions, (std::vector<int>{250, 1000}));
}

// Without a reporter only the latest report is kept, and handed on once by Forward.
TEST(FileProgress, RelayHandsOnTheLatestReportOnce) {
  FileProgress relay;
  RecordedJob shown;
  const FileProgress::Part part{shown.get(), 0, 200};
  relay.Forward(part);
  EXPECT_TRUE(shown.bar.positions.empty());  // nothing before the first report
  relay.Advance(10, 100);
  relay.Advance(40, 100);
  relay.Forward(part);
  relay.Forward(part);
  relay.Advance(100, 100);
  relay.Forward(part);
  EXPECT_EQ(shown.bar.positions, BarPositions({{40, 200}, {100, 200}}));
}

TEST(FileProgress, WriterReportsEveryBatchOfRecordsAndTheEnd) {
  testing::ScratchFolder dir;
  DxfWriter writer(dir.Path("out.dxf"));
  ASSERT_TRUE(writer.IsOpen());

  PointList points;
  for (int i = 0; i < 10000; ++i) points.push_back(std::make_unique<Point25D>(Point25D{1.0 * i, 2, 3}));
  RecordedJob pointReports;
  writer.SetProgress(pointReports.Whole());
  ASSERT_TRUE(writer.WritePoints(points));
  EXPECT_EQ(pointReports.bar.positions, BarPositions({{4096, 10000}, {8192, 10000}, {10000, 10000}}));

  // Polylines count their vertices; an empty one counts nothing.
  PolylineList polylines;
  for (const std::size_t n : {std::size_t{3000}, std::size_t{0}, std::size_t{5000}}) {
    auto polyline = std::make_unique<Polyline25D>();
    for (std::size_t i = 0; i < n; ++i) polyline->AppendVertex({1.0 * i, 0, 1});
    polylines.push_back(std::move(polyline));
  }
  RecordedJob polylineReports;
  writer.SetProgress(polylineReports.Whole());
  ASSERT_TRUE(writer.WritePolylines(polylines));
  EXPECT_EQ(polylineReports.bar.positions, BarPositions({{4096, 8000}, {8000, 8000}}));

  // Faces first, then the vertices, as one count.
  Mesh25D mesh;
  for (int i = 0; i < 3000; ++i) {
    Vertex25D* a = mesh.AddVertex(i, 0, 1);
    Vertex25D* b = mesh.AddVertex(i + 1, 0, 1);
    Vertex25D* c = mesh.AddVertex(i, 1, 1);
    mesh.AddFace(a, b, c);
  }
  RecordedJob meshReports;
  writer.SetProgress(meshReports.Whole());
  ASSERT_TRUE(writer.WriteMesh(mesh));
  EXPECT_EQ(meshReports.bar.positions, BarPositions({{4096, 12000}, {8192, 12000}, {12000, 12000}}));

  // Nothing to write, nothing to report.
  writer.SetProgress(pointReports.Whole());
  ASSERT_TRUE(writer.WritePoints(PointList{}));
  EXPECT_EQ(pointReports.bar.positions.size(), 3u);
  EXPECT_TRUE(writer.Finish());
}

}  // namespace
}  // namespace varnelo
